#include "decode/telemetry_json.h"

#include "decode/windows1252.h"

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

void AppendHex(std::string_view bytes, std::string& out)
{
    const std::size_t start = out.size();
    out.resize(start + 2 * bytes.size());
    char* hex = out.data() + start;
    for (const char c : bytes) {
        const auto digits = ByteToHex(static_cast<unsigned char>(c));
        *hex++ = digits[0];
        *hex++ = digits[1];
    }
}

void AppendValue(const TelemetryColumn& column, std::size_t row, std::string& out)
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
        AppendJsonText(column.text(row), out);
        out.push_back('"');
        break;
    }
}

void AppendFields(const TCaptureData& data, const KindTable& rows, std::size_t row, std::string& out)
{
    out.append("\"fields\":{");
    if (rows.kind == FrameKind::Message) {
        out.append("\"text\":\"");
        AppendJsonText(MessageText(data, rows, row), out);
        out.push_back('"');
    }
    bool first = true;
    for (const TelemetryColumn& column : rows.columns) {
        if (!first)
            out.push_back(',');
        first = false;
        out.push_back('"');
        out.append(column.field().column);
        out.append("\":");
        AppendValue(column, row, out);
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
    std::size_t start = 0;
    for (std::size_t i = 0; i < windows1252.size(); ++i) {
        const auto byte = static_cast<unsigned char>(windows1252[i]);
        if (IsPlainByte(byte))
            continue;
        out.append(windows1252.substr(start, i - start));
        if (byte >= 0x80)
            AppendWindows1252AsUtf8(windows1252.substr(i, 1), out);
        else
            AppendEscape(byte, out);
        start = i + 1;
    }
    out.append(windows1252.substr(start));
}

void AppendJsonLines(const TCaptureData& data, const TelemetryTable& table, std::string_view capture,
    std::size_t firstFrame, std::size_t endFrame, std::string& out)
{
    std::string validCapture;
    AppendAsValidUtf8(capture, validCapture);
    std::string captureMember = "{\"capture\":\"";
    AppendJsonUtf8(validCapture, captureMember);
    captureMember.append("\",\"frame\":");

    for (std::size_t frame = firstFrame; frame < endFrame; ++frame) {
        const FrameKind kind = table.kind(frame);
        out.append(captureMember);
        AppendDecimal(static_cast<std::int64_t>(frame + 1), out);
        out.push_back(',');
        AppendTime(data, table, frame, out);
        out.append("\"kind\":\"").append(FrameKindName(kind)).append("\",");
        AppendFields(data, table.table(kind), table.row(frame), out);
        out.append("\"hex\":\"");
        AppendHex(data.DecodedLines[frame], out);
        out.append("\"}\n");
    }
}

} // namespace orvex
