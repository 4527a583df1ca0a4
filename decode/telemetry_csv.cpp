/*
 * Writes one kind of frame from a telemetry table as CSV text, a header line and then a line per
 * row. The ranged AppendCsvRows drives the work: TableRow gathers a row's values into a cell array
 * shared by all the rows, and AppendCsvRow turns them into text before the next row overwrites
 * them. Beacon values come from the table's columns, while a message's text is read again from the
 * capture. CsvHeader and AppendCsvRow must keep the same column order, and a header with the
 * capture column belongs with rows given a capture.
 */
#include "decode/telemetry_table.h"
#include "decode/windows1252.h"

namespace orvex {

namespace {

// Ends in a comma because it comes first on the line; the message column starts with one because
// it comes last.
constexpr std::string_view kCaptureColumn = "capture,";
constexpr std::string_view kFrameColumns = "frame,time_utc";
constexpr std::string_view kMessageColumns = ",text";

// A cell holding a comma, a double quote, CR or LF is quoted, its quotes doubled (RFC 4180).
bool NeedsQuotes(std::string_view text)
{
    return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

// Appends text with its double quotes doubled.
void AppendQuotesDoubled(std::string_view text, std::string& out)
{
    // Each round copies up to and including a quote, then adds a second one. For a"b the first
    // round appends a" and another ", and the next finds no quote and appends b.
    for (std::size_t start = 0;;) {
        const std::size_t quote = text.find('"', start);
        out.append(text.substr(start, quote == std::string_view::npos ? quote : quote + 1 - start));
        if (quote == std::string_view::npos)
            return;
        out.push_back('"');
        start = quote + 1;
    }
}

void AppendQuoted(std::string_view utf8, std::string& out)
{
    if (!NeedsQuotes(utf8)) {
        out.append(utf8);
        return;
    }
    out.push_back('"');
    AppendQuotesDoubled(utf8, out);
    out.push_back('"');
}

// Windows-1252 bytes as one UTF-8 cell, a slice at a time: a message may be as long as the
// capture. The quote characters are ASCII, so they can be looked for before the conversion.
void AppendTextCell(std::string_view windows1252, std::string& out, const OutputDrain& drain)
{
    // Decided over the whole text before the first slice: the opening quote has to go out ahead of
    // everything, and a comma may stand only in a later slice.
    const bool quoted = NeedsQuotes(windows1252);
    if (quoted)
        out.push_back('"');
    std::string utf8;
    // Windows-1252 has one byte per character, so a cut between slices never splits one.
    for (std::size_t start = 0; start < windows1252.size(); start += kSliceBytes) {
        const std::string_view slice = windows1252.substr(start, kSliceBytes);
        if (quoted) {
            utf8.clear();
            AppendWindows1252AsUtf8(slice, utf8);
            AppendQuotesDoubled(utf8, out);
        } else {
            AppendWindows1252AsUtf8(slice, out);
        }
        DrainWhenFull(out, drain);
    }
    if (quoted)
        out.push_back('"');
}

void AppendCell(FieldValueType type, const FieldCell& cell, std::string& out, const OutputDrain& drain)
{
    // A missing value writes nothing, which leaves an empty cell between its commas. A value that
    // AppendNumberValue declines goes out as text.
    if (cell.has && !AppendNumberValue(type, cell.number, out))
        AppendTextCell(cell.text, out, drain);
}

} // namespace

// The cell carries its own comma, so rows without a capture column pass an empty text and need no
// case of their own.
std::string CsvCaptureCell(const std::string& capture)
{
    std::string utf8;
    AppendAsValidUtf8(capture, utf8);
    std::string cell;
    AppendQuoted(utf8, cell);
    return cell.append(",");
}

void AppendCsvRow(const TelemetryRow& row, std::string_view captureCell, std::string& out, const OutputDrain& drain)
{
    out.append(captureCell);
    AppendDecimal(static_cast<std::int64_t>(row.frame), out);
    out.push_back(',');
    // An unknown time leaves the cell empty; its comma is already written, so later columns keep
    // their places.
    if (row.timeMs != kUnknownTime)
        AppendIsoTime(row.timeMs, out);
    if (row.kind == FrameKind::Message) {
        out.push_back(',');
        AppendTextCell(row.payload, out, drain);
    }
    // Cell c is described by field c, so TableRow must have filled the cells from the table of
    // this same kind.
    const std::span<const BeaconField> fields = BeaconFieldsOf(row.kind);
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        out.push_back(',');
        AppendCell(fields[c].type, row.cells[c], out, drain);
    }
    out.push_back('\n');
}

// The result's cells point into the caller's array: it must outlive the row, and the next call
// with it overwrites them.
TelemetryRow TableRow(const CaptureData& data, const TelemetryTable& table, FrameKind kind, std::size_t row,
    RowCells& cells, bool wholeFrame)
{
    const KindTable& rows = table.table(kind);
    TelemetryRow result;
    result.frame = rows.frames[row];
    result.kind = kind;
    result.timeMs = rows.timeMs[row];
    if (kind == FrameKind::Message || wholeFrame) {
        // Frame numbers in the table count from 1, the capture's index from 0.
        const FrameBytes& frame = data.Frame(result.frame - 1);
        result.decoded = frame.decoded;
        result.payload
            = frame.decoded.size() > kPayloadStart ? frame.decoded.substr(kPayloadStart) : std::string_view();
        if (frame.hasTimeRecord)
            result.timeText = ReceptionTimeText(frame.timeRecord);
    }
    for (std::size_t c = 0; c < rows.columns.size(); ++c) {
        const TelemetryColumn& column = rows.columns[c];
        cells[c] = {column.has(row), 0, {}};
        if (cells[c].has && column.field().type == FieldValueType::Text)
            cells[c].text = column.text(row);
        else if (cells[c].has)
            cells[c].number = column.number(row);
    }
    result.cells = std::span<const FieldCell>(cells.data(), rows.columns.size());
    return result;
}

std::string CsvHeader(FrameKind kind, bool withCaptureColumn)
{
    std::string header(withCaptureColumn ? kCaptureColumn : std::string_view());
    header.append(kFrameColumns);
    if (kind == FrameKind::Message)
        header.append(kMessageColumns);
    if (kind == FrameKind::Trx || kind == FrameKind::Obc) {
        for (const BeaconField& field : kind == FrameKind::Trx ? TrxBeaconFields() : ObcBeaconFields())
            header.append(",").append(field.column);
    }
    return header.append("\n");
}

void AppendCsvRows(
    const CaptureData& data, const TelemetryTable& table, FrameKind kind, const std::string* capture, std::string& out)
{
    AppendCsvRows(data, table, kind, capture, 0, table.table(kind).frames.size(), out);
}

void AppendCsvRows(const CaptureData& data, const TelemetryTable& table, FrameKind kind, const std::string* capture,
    std::size_t firstRow, std::size_t endRow, std::string& out, const OutputDrain& drain)
{
    // Converted and quoted once, since every row repeats it.
    const std::string captureCell = capture ? CsvCaptureCell(*capture) : std::string();
    RowCells cells;
    for (std::size_t row = firstRow; row < endRow; ++row)
        AppendCsvRow(TableRow(data, table, kind, row, cells, false), captureCell, out, drain);
}

} // namespace orvex
