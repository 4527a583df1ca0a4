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
    return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

void AppendEscape(unsigned char byte, std::string& out)
{
    switch (byte) {
    case '"':
        out.append("\\\"");
        return;
    case '\\':
        out.append("\\\\");
        return;
    case '\n':
        out.append("\\n");
        return;
    case '\r':
        out.append("\\r");
        return;
    case '\t':
        out.append("\\t");
        return;
    default:
        break;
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
std::vector<std::string> FieldKeys(const KindTable& rows)
{
    std::vector<std::string> keys;
    for (const TelemetryColumn& column : rows.columns)
        keys.push_back((keys.empty() ? "\"" : ",\"") + std::string(column.field().column) + "\":");
    return keys;
}

void AppendValue(const TelemetryColumn& column, std::size_t row, std::string& out, const OutputDrain& drain)
{
    if (!column.has(row)) {
        out.append("null");
        return;
    }
    switch (column.field().type) {
    case FieldValueType::Integer:
    case FieldValueType::Rssi:
        AppendDecimal(column.number(row), out);
        break;
    case FieldValueType::Hundredths:
        AppendHundredths(column.number(row), out);
        break;
    case FieldValueType::Text:
        out.push_back('"');
        AppendLongJsonText(column.text(row), out, drain);
        out.push_back('"');
        break;
    }
}

void AppendFields(const TCaptureData& data, const KindTable& rows, const std::vector<std::string>& keys,
    std::size_t row, std::string& out, const OutputDrain& drain)
{
    out.append("\"fields\":{");
    if (rows.kind == FrameKind::Message) {
        out.append("\"text\":\"");
        AppendLongJsonText(MessageText(data, rows, row), out, drain);
        out.push_back('"');
    }
    for (std::size_t c = 0; c < rows.columns.size(); ++c) {
        out.append(keys[c]);
        AppendValue(rows.columns[c], row, out, drain);
    }
    out.append("},");
}

void AppendTime(const TCaptureData& data, const TelemetryTable& table, std::size_t frame, std::string& out)
{
    out.append("\"time_utc\":");
    if (const std::int64_t time = table.timeMs(frame); time != kUnknownTime) {
        out.push_back('"');
        AppendIsoTime(time, out);
        out.append("\",");
    } else {
        out.append("null,");
    }
    if (const std::string_view text = table.timeText(data, frame); !text.empty()) {
        out.append("\"time_text\":\"");
        AppendJsonText(text, out);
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
        AppendWindows1252AsUtf8(windows1252.substr(start, i - start), out);
        AppendEscape(byte, out);
        start = i + 1;
    }
    AppendWindows1252AsUtf8(windows1252.substr(start), out);
}

void AppendJsonLines(const TCaptureData& data, const TelemetryTable& table, std::string_view capture,
    std::size_t firstFrame, std::size_t endFrame, std::string& out, const OutputDrain& drain)
{
    std::string validCapture;
    AppendAsValidUtf8(capture, validCapture);
    std::string captureMember = "{\"capture\":\"";
    AppendJsonUtf8(validCapture, captureMember);
    captureMember.append("\",\"frame\":");
    const std::vector<std::string> trxKeys = FieldKeys(table.trx());
    const std::vector<std::string> obcKeys = FieldKeys(table.obc());
    const std::vector<std::string> noKeys;

    for (std::size_t frame = firstFrame; frame < endFrame; ++frame) {
        const FrameKind kind = table.kind(frame);
        out.append(captureMember);
        AppendDecimal(static_cast<std::int64_t>(frame + 1), out);
        out.push_back(',');
        AppendTime(data, table, frame, out);
        out.append("\"kind\":\"").append(FrameKindName(kind)).append("\",");
        const std::vector<std::string>& keys
            = kind == FrameKind::Trx ? trxKeys : (kind == FrameKind::Obc ? obcKeys : noKeys);
        AppendFields(data, table.table(kind), keys, table.row(frame), out, drain);
        out.append("\"hex\":\"");
        AppendHex(data.DecodedLines[frame], out, drain);
        out.append("\"}\n");
    }
}

} // namespace orvex
