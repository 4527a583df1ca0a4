#include "cli/telemetry_export.h"

#include "cli/load_capture.h"
#include "cli/ordered_work.h"
#include "decode/capture_scan.h"
#include "decode/errors.h"
#include "decode/telemetry_json.h"
#include "decode/telemetry_row.h"
#include "decode/telemetry_table.h"

#include <cstring>
#include <string>

namespace orvex::cli {

namespace {

// Output is built in pieces of about this size, each written at once: one write per row would
// cost more than building the rows.
constexpr std::size_t kWriteSize = kDrainBytes;
// Frames are handed to the formatting threads in batches of about this many bytes.
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
// A frame longer than this is written by the reading thread a slice at a time, so that its text
// never stands whole in memory.
constexpr std::size_t kLongFrameBytes = std::size_t{64} << 10;

class PieceWriter
{
public:
    explicit PieceWriter(CheckedOutput& out)
        : out_(out)
    {
        piece_.reserve(kWriteSize + (kWriteSize >> 2));
    }

    std::string& piece() { return piece_; }

    // For the core's formatting: writes the piece once it is full, in the middle of a long frame too.
    OutputDrain drain()
    {
        return [this](std::string&) { writeWhenFull(); };
    }

    void writeWhenFull()
    {
        if (piece_.size() >= kWriteSize)
            writeAll();
    }

    void writeAll()
    {
        out_.write(piece_);
        piece_.clear();
    }

    // Writes text formatted elsewhere after what the piece holds.
    void write(std::string& text)
    {
        piece_.append(text);
        writeWhenFull();
    }

private:
    CheckedOutput& out_;
    std::string piece_;
};

// A frame as it stands in a batch's input: its number, kind, time in ms and the lengths of its
// text-form time and of its bytes, then these two.
template <class T> void AppendValue(T value, std::string& input)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    input.append(bytes, sizeof bytes);
}

template <class T> T TakeValue(std::string_view& input)
{
    T value;
    std::memcpy(&value, input.data(), sizeof value);
    input.remove_prefix(sizeof value);
    return value;
}

void AppendToBatch(std::size_t frameNumber, const ScannedFrame& frame, std::string& input)
{
    AppendValue(frameNumber, input);
    AppendValue(frame.kind, input);
    AppendValue(frame.timeMs, input);
    AppendValue(frame.timeText.size(), input);
    AppendValue(frame.bytes.size(), input);
    input.append(frame.timeText).append(frame.bytes);
}

// How one capture's frames are written: as CSV rows of one kind or as JSON Lines.
class RowFormat
{
public:
    RowFormat(const Options& options, const std::string& path)
        : json_(options.format == OutputFormat::Json)
        , kind_(options.csvKind)
        , captureCell_(!json_ && options.capturePaths.size() > 1 ? CsvCaptureCell(path) : std::string())
        , lines_(path)
    {
    }

    bool wanted(FrameKind kind) const { return json_ || kind == kind_; }

    void append(std::size_t frameNumber, FrameKind kind, std::int64_t timeMs, std::string_view timeText,
        std::string_view bytes, std::string& out, const OutputDrain& drain = {}) const
    {
        // Each thread reads beacon fields with cells of its own.
        thread_local BeaconCells cells;
        TelemetryRow row;
        row.frame = frameNumber;
        row.kind = kind;
        row.timeMs = timeMs;
        row.timeText = timeText;
        row.decoded = bytes;
        row.payload = bytes.size() > kPayloadStart ? bytes.substr(kPayloadStart) : std::string_view();
        row.cells = cells.read(kind, row.payload);
        if (json_)
            lines_.append(row, out, drain);
        else
            AppendCsvRow(row, captureCell_, out, drain);
    }

    // Formats the frames of a batch's input.
    void appendBatch(std::string_view input, std::string& out) const
    {
        while (!input.empty()) {
            const auto frameNumber = TakeValue<std::size_t>(input);
            const auto kind = TakeValue<FrameKind>(input);
            const auto timeMs = TakeValue<std::int64_t>(input);
            const auto timeTextBytes = TakeValue<std::size_t>(input);
            const auto bytes = TakeValue<std::size_t>(input);
            const std::string_view timeText = input.substr(0, timeTextBytes);
            const std::string_view frame = input.substr(timeTextBytes, bytes);
            input.remove_prefix(timeTextBytes + bytes);
            append(frameNumber, kind, timeMs, timeText, frame, out);
        }
    }

private:
    bool json_;
    FrameKind kind_;
    std::string captureCell_;
    JsonLines lines_;
};

// Writes one capture's rows or objects as its frames are read, formatted on threads of their own;
// returns false when it cannot be read or is empty.
bool ExportCapture(const Options& options, const std::string& path, PieceWriter& writer, std::ostream& err)
{
    const RowFormat format(options, path);
    const OutputDrain drain = writer.drain();
    OrderedWork work([&writer](std::string& text) { writer.write(text); });
    const auto addBatch
        = [&] { work.add([&format](std::string_view input, std::string& text) { format.appendBatch(input, text); }); };
    std::size_t frameNumber = 0;
    const auto takeFrame = [&](const ScannedFrame& frame) {
        ++frameNumber;
        if (!format.wanted(frame.kind))
            return;
        if (frame.bytes.size() > kLongFrameBytes) {
            if (!work.input().empty())
                addBatch();
            work.finish();
            format.append(frameNumber, frame.kind, frame.timeMs, frame.timeText, frame.bytes, writer.piece(), drain);
            writer.writeWhenFull();
            return;
        }
        AppendToBatch(frameNumber, frame, work.input());
        if (work.input().size() >= kBatchBytes)
            addBatch();
    };
    ScanResult scanned;
    try {
        scanned = ScanCaptureFile(path, 0, takeFrame);
    } catch (const CaptureError& error) {
        if (!work.input().empty())
            addBatch();
        work.finish();
        err << "orvex-decode: " << error.what() << '\n';
        return false;
    }
    if (!work.input().empty())
        addBatch();
    work.finish();
    if (scanned.endOffset == 0) {
        SayNotValid(path, err);
        return false;
    }
    WarnOfUnfinishedRecord(path, scanned.unfinishedTailBytes, err);
    return true;
}

} // namespace

bool ExportTelemetry(const Options& options, CheckedOutput& out, std::ostream& err)
{
    PieceWriter writer(out);
    if (options.format == OutputFormat::Csv)
        writer.piece().append(CsvHeader(options.csvKind, options.capturePaths.size() > 1));
    bool allRead = true;
    for (const std::string& path : options.capturePaths) {
        if (!ExportCapture(options, path, writer, err))
            allRead = false;
    }
    writer.writeAll();
    out.flush();
    return allRead;
}

} // namespace orvex::cli
