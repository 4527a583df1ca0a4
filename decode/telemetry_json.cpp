#include "decode/telemetry_json.h"

#include "decode/windows1252.h"

#include <array>
#include <cstring>
#include <vector>

namespace orvex {

namespace {

// Bytes a JSON string can hold as they are: printable ASCII but the quote and the backslash.
// Every other byte is escaped or converted to UTF-8.
bool IsPlainByte(unsigned char byte)
{
    // 0x7F passes too: JSON requires escapes only below 0x20 and for the quote and the backslash.
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

// The bytes JSON has a short escape for, and the letter after the backslash of each.
constexpr std::string_view kShortEscaped = "\"\\\n\r\t";
constexpr std::string_view kShortEscapeLetters = "\"\\nrt";

void AppendEscape(unsigned char byte, std::string& out)
{
    if (const std::size_t shortEscape = kShortEscaped.find(static_cast<char>(byte));
        shortEscape != std::string_view::npos) {
        out.push_back('\\');
        out.push_back(kShortEscapeLetters[shortEscape]);
        return;
    }
    constexpr char kDigits[] = "0123456789abcdef";
    out.append("\\u00");
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
}

// Appends UTF-8 that is already valid (a path made valid, a column name) as JSON string contents.
void AppendJsonUtf8(std::string_view utf8, std::string& out)
{
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are pieces of multi-byte UTF-8 sequences and must be copied
        // untouched, as escaping them one by one would break the character.
        if (byte >= 0x80 || IsPlainByte(byte))
            out.push_back(c);
        else
            AppendEscape(byte, out);
    }
}

// The two hex digits of every byte: the whole frame goes out as hex, so a byte costs one copy.
constexpr auto kHexPairs = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t byte = 0; byte < pairs.size(); ++byte)
        pairs[byte] = {kDigits[byte >> 4], kDigits[byte & 0x0F]};
    return pairs;
}();

void AppendHexSlice(std::string_view bytes, std::string& out)
{
    // The string grows once and is then filled through a pointer, which is taken after the resize
    // because that may move the buffer. Three bytes appended to 10 characters make the size 16,
    // with writing from offset 10.
    const std::size_t start = out.size();
    out.resize(start + 2 * bytes.size());
    char* hex = out.data() + start;
    for (const char c : bytes) {
        std::memcpy(hex, kHexPairs[static_cast<unsigned char>(c)].data(), 2);
        hex += 2;
    }
}

void AppendHex(std::string_view bytes, std::string& out, const OutputDrain& drain)
{
    // substr shortens the last slice to what is left; empty input writes nothing.
    for (std::size_t start = 0; start < bytes.size(); start += kSliceBytes) {
        AppendHexSlice(bytes.substr(start, kSliceBytes), out);
        DrainWhenFull(out, drain);
    }
}

void AppendLongJsonText(std::string_view windows1252, std::string& out, const OutputDrain& drain)
{
    // Every byte is converted on its own, so the text can be cut anywhere.
    for (std::size_t start = 0; start < windows1252.size(); start += kSliceBytes) {
        AppendJsonText(windows1252.substr(start, kSliceBytes), out);
        DrainWhenFull(out, drain);
    }
}

// The member names of a kind's fields with what stands before their values: "\"uptime_s\":",
// then ",\"uptime_total_s\":" and so on.
std::vector<std::string> FieldKeys(std::span<const BeaconField> fields)
{
    std::vector<std::string> keys;
    for (const BeaconField& field : fields)
        keys.push_back((keys.empty() ? "\"" : ",\"") + std::string(field.column) + "\":");
    return keys;
}

const std::vector<std::string>& TrxKeys()
{
    // Built on the first call and kept until the program ends, which lets every JsonLines hold a
    // plain pointer to it.
    static const std::vector<std::string> keys = FieldKeys(TrxBeaconFields());
    return keys;
}

const std::vector<std::string>& ObcKeys()
{
    static const std::vector<std::string> keys = FieldKeys(ObcBeaconFields());
    return keys;
}

void AppendValue(FieldValueType type, const FieldCell& cell, std::string& out, const OutputDrain& drain)
{
    if (!cell.has) {
        out.append("null");
        return;
    }
    if (AppendNumberValue(type, cell.number, out))
        return;
    out.push_back('"');
    AppendLongJsonText(cell.text, out, drain);
    out.push_back('"');
}

void AppendTime(const TelemetryRow& row, std::string& out)
{
    out.append("\"time_utc\":");
    // time_utc is written even when unknown, as null, while time_text is left out when empty. Both
    // can end in a comma because the kind member follows in append.
    if (row.timeMs != kUnknownTime) {
        out.push_back('"');
        AppendIsoTime(row.timeMs, out);
        out.append("\",");
    } else {
        out.append("null,");
    }
    if (!row.timeText.empty()) {
        out.append("\"time_text\":\"");
        AppendJsonText(row.timeText, out);
        out.append("\",");
    }
}

} // namespace

void AppendJsonText(std::string_view windows1252, std::string& out)
{
    // Runs between the bytes that need an escape are converted in one piece.
    std::size_t start = 0;
    for (std::size_t i = 0; i < windows1252.size(); ++i) {
        const auto byte = static_cast<unsigned char>(windows1252[i]);
        if (byte >= 0x80 || IsPlainByte(byte))
            continue;
        // For the text a"b the quote is found at i = 1: the run "a" is converted, the quote
        // escaped, and start moves to 2, leaving "b" for the call after the loop.
        AppendWindows1252AsUtf8(windows1252.substr(start, i - start), out);
        AppendEscape(byte, out);
        start = i + 1;
    }
    // When the last byte was escaped, start equals the size and substr gives an empty view.
    AppendWindows1252AsUtf8(windows1252.substr(start), out);
}

JsonLines::JsonLines(std::string_view capture)
    : trxKeys_(&TrxKeys())
    , obcKeys_(&ObcKeys())
{
    // The path is made valid before it is escaped, because AppendJsonUtf8 copies bytes from 0x80
    // up without checking them.
    std::string validCapture;
    AppendAsValidUtf8(capture, validCapture);
    captureMember_ = "{\"capture\":\"";
    AppendJsonUtf8(validCapture, captureMember_);
    captureMember_.append("\",\"frame\":");
}

void JsonLines::append(const TelemetryRow& row, std::string& out, const OutputDrain& drain) const
{
    out.append(captureMember_);
    AppendDecimal(static_cast<std::int64_t>(row.frame), out);
    out.push_back(',');
    AppendTime(row, out);
    out.append("\"kind\":\"").append(FrameKindName(row.kind)).append("\",");
    out.append("\"fields\":{");
    // No comma follows the text, as a message row has no cells and so nothing else goes into
    // fields.
    if (row.kind == FrameKind::Message) {
        out.append("\"text\":\"");
        AppendLongJsonText(row.payload, out, drain);
        out.push_back('"');
    }
    // Messages and frames without payload get the OBC keys here, which go unused because their
    // cells are empty.
    const std::vector<std::string>& keys = row.kind == FrameKind::Trx ? *trxKeys_ : *obcKeys_;
    const std::span<const BeaconField> fields = BeaconFieldsOf(row.kind);
    // Keys, fields and cells are matched by index alone, so the cells must be in the order of the
    // kind's beacon fields.
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        out.append(keys[c]);
        AppendValue(fields[c].type, row.cells[c], out, drain);
    }
    out.append("},");
    out.append("\"hex\":\"");
    AppendHex(row.decoded, out, drain);
    out.append("\"}\n");
}

void AppendJsonLines(const CaptureData& data, const TelemetryTable& table, std::string_view capture,
    std::size_t firstFrame, std::size_t endFrame, std::string& out, const OutputDrain& drain)
{
    const JsonLines lines(capture);
    RowCells cells;
    for (std::size_t frame = firstFrame; frame < endFrame; ++frame)
        lines.append(TableRow(data, table, table.kind(frame), table.row(frame), cells, true), out, drain);
}

} // namespace orvex
