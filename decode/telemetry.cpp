#include "decode/telemetry.h"

#include "decode/integer_text.h"
#include "decode/reception_time.h"
#include "decode/telemetry_text.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

namespace orvex {

namespace {

static_assert(DisplaySlots::kTelemetryLines == kMostBeaconFields, "one telemetry line per beacon field");

void AppendInteger(std::int64_t value, std::string& out)
{
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, result.ptr);
}

// Writes text at at and returns where it ends.
char* Put(char* at, std::string_view text)
{
    // An empty view may have no bytes at all to copy from.
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* PutInteger(char* at, std::int64_t value)
{
    // A part of a 32-bit count of seconds has at most 6 digits and a sign.
    return std::to_chars(at, at + 8, value).ptr;
}

// Appends " s = D d H h M mn S s"; every division truncates, so a negative count gives
// negative parts. Built in one piece: a capture's every frame has a few of these.
void AppendUptime(std::int32_t seconds, std::string& out)
{
    const std::int64_t s = seconds;
    const std::int64_t days = s / 86400;
    const std::int64_t r = s - 86400 * days;
    const std::int64_t hours = r / 60 / 60;
    const std::int64_t r2 = r - 3600 * hours;
    const std::int64_t minutes = r2 / 60;
    const std::int64_t rest = r2 - 60 * minutes;
    char text[64];
    char* at = Put(text, " s = ");
    at = Put(PutInteger(at, days), " d ");
    at = Put(PutInteger(at, hours), " h ");
    at = Put(PutInteger(at, minutes), " mn ");
    at = Put(PutInteger(at, rest), " s");
    out.append(text, at);
}

// Appends a field of hundredths of a degree as degrees: a number with two decimals, the same the
// CSV and JSON exports give (5 is "0.05", -5 is "-0.05"). A field that is not a number keeps its
// characters, with a point before the last two of them.
void AppendTemperature(std::string_view hundredths, std::string& out)
{
    if (const auto number = ParseInteger(hundredths)) {
        AppendHundredths(*number, out);
        return;
    }
    const std::size_t point = hundredths.size() <= 2 ? 0 : hundredths.size() - 2;
    const std::size_t start = out.size();
    out.resize(start + hundredths.size() + 1);
    char* at = Put(out.data() + start, hundredths.substr(0, point));
    *at = '.';
    Put(at + 1, hundredths.substr(point));
}

// Returns where the first comma of text stands, or npos: fields are a few characters long, too
// short for a call to memchr to pay.
std::size_t FindComma(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ',')
            return i;
    }
    return std::string_view::npos;
}

// Replaces text with one telemetry line, reusing its storage: the slots keep their buffers
// from frame to frame, so stepping through a capture allocates nothing.
void WriteField(const BeaconField& rule, std::string_view field, std::string& text)
{
    text.assign(rule.labelBefore);
    switch (rule.conversion) {
    case FieldConversion::Plain:
        text.append(field);
        break;
    case FieldConversion::Temperature:
        AppendTemperature(field, text);
        break;
    case FieldConversion::Uptime:
    case FieldConversion::Rssi: {
        const auto number = ParseInteger(field);
        if (!number) {
            text.append(field).append(" (not a number)");
            return;
        }
        if (rule.conversion == FieldConversion::Uptime) {
            text.append(field);
            AppendUptime(*number, text);
        } else {
            AppendInteger(*number / 2 - 134, text);
        }
        break;
    }
    }
    text.append(rule.labelAfter);
}

// Fills one telemetry line per field from the comma-separated fields of the payload from cursor on; the
// last field takes the rest of the payload. A payload that ends early ends its field there, and
// the lines of the fields it lacks stay hidden.
void ShowFields(std::span<const BeaconField> rules, std::string_view payload, std::size_t cursor, DisplaySlots& slots)
{
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const bool last = i + 1 == rules.size();
        const std::string_view rest = cursor < payload.size() ? payload.substr(cursor) : std::string_view();
        const std::size_t comma = last ? std::string_view::npos : FindComma(rest);
        const std::string_view field = rest.substr(0, comma);
        DisplaySlot& line = slots.telemetry[rules[i].line];
        WriteField(rules[i], field, line.text);
        line.visible = true;
        if (comma == std::string_view::npos)
            return;
        cursor += comma + 1;
    }
}

void ShowTestMessage(std::string_view payload, DisplaySlots& slots)
{
    slots.payloadHeading.text = " Test message for radio amateurs:";
    // One copy of the message, which may be as long as the capture.
    DisplaySlot& message = slots.telemetry[0];
    message.text.reserve(payload.size() + 1);
    message.text.assign(" ").append(payload);
    message.visible = true;
    // A message always shows the frame selector with its caption and number, and the header.
    for (DisplaySlot* shown :
        {&slots.frameNumber, &slots.selectorCaption, &slots.receptionTime, &slots.frameCount, &slots.captureHeader})
        shown->visible = true;
    slots.frameSelectorVisible = true;
}

} // namespace

std::string FormatField(
    std::string_view before, FieldConversion conversion, std::string_view field, std::string_view after)
{
    std::string text;
    WriteField({"", before, conversion, after, FieldValueType::Text, "", 0}, field, text);
    return text;
}

void DecodeSelectedFrame(const CaptureData& data, DisplaySlots& slots)
{
    // Read before any slot changes: a frame that cannot be read leaves the slots as they were.
    DecodeFrame(data.Frame(data.selectedFrame - 1), slots);
}

void DecodeFrame(const FrameBytes& frame, DisplaySlots& slots)
{
    DecodeReceptionTime(frame, slots.receptionTime);
    slots.clearTelemetry();
    slots.payloadHeading.visible = true;

    const std::string_view payload
        = frame.decoded.size() > kPayloadStart ? frame.decoded.substr(kPayloadStart) : std::string_view();
    const FrameKind kind = ClassifyPayload(payload);
    if (kind == FrameKind::NoPayload) {
        slots.payloadHeading.text = " Frame without payload";
        return;
    }
    if (kind == FrameKind::Trx) {
        slots.payloadHeading.text = " TRX beacon packet:";
        ShowFields(TrxBeaconFields(), payload, 0, slots);
        return;
    }
    ShowTestMessage(payload, slots);
    if (kind == FrameKind::Obc) {
        slots.payloadHeading.text = " OBC beacon packet:";
        ShowFields(ObcBeaconFields(), payload, kObcPrefix.size(), slots);
    }
}

} // namespace orvex
