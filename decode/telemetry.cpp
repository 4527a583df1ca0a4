#include "decode/telemetry.h"

#include "decode/integer_text.h"
#include "decode/reception_time.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <span>

namespace orvex {

namespace {

struct FieldRule
{
    std::string_view before;
    FieldConversion conversion;
    std::string_view after;
};

// Beacon texts are Windows-1252: 0xB0 is the degree sign, 0x92 the right single quote.
constexpr std::string_view kDegrees = " \xB0"
                                      "C";

// The radio board's beacon: twelve comma-separated fields shown in Label7 to Label18.
constexpr FieldRule kTrxFields[] = {
    {" Uptime since start = ", FieldConversion::Uptime, ""},
    {" Uptime total = ", FieldConversion::Uptime, ""},
    {" Radio DL resets = ", FieldConversion::Plain, ""},
    {" Radio DL MCU act. temperature = ", FieldConversion::Temperature, kDegrees},
    {" RF chip act. temperature = ", FieldConversion::Temperature, kDegrees},
    {" RF power amplifier act. temperature = ", FieldConversion::Temperature, kDegrees},
    {" Digipeater forwarded message count = ", FieldConversion::Plain, ""},
    {" Last digipeater user sender\x92s callsign  = ", FieldConversion::Plain, ""},
    {" RX data packets  = ", FieldConversion::Plain, ""},
    {" TX data packets  = ", FieldConversion::Plain, ""},
    {" Actual RSSI = ", FieldConversion::Rssi, " dBm"},
    {" Value of RSSI when carrier detected = ", FieldConversion::Rssi, " dBm"},
};

// The on-board computer's beacon: "OBC," then fifteen comma-separated fields shown in Label7
// to Label21.
constexpr FieldRule kObcFields[] = {
    {" OBC reset nunber = ", FieldConversion::Plain, ""},
    {" Current uptime since last reset = ", FieldConversion::Uptime, ""},
    {" Measured battery voltage = ", FieldConversion::Plain, " mV"},
    {" OBC temperature = ", FieldConversion::Temperature, kDegrees},
    {" Solar panel Z- temperature = ", FieldConversion::Temperature, kDegrees},
    {" Solar panel X+ temperature = ", FieldConversion::Temperature, kDegrees},
    {" Solar panel Y+ temperature = ", FieldConversion::Temperature, kDegrees},
    {" Solar panel Y- temperature = ", FieldConversion::Temperature, kDegrees},
    {" Solar panel X- temperature = ", FieldConversion::Temperature, kDegrees},
    {" OBC free memory = ", FieldConversion::Plain, " [512B]"},
    {" Payload state = ", FieldConversion::Plain, ""},
    {" Payload program number = ", FieldConversion::Plain, ""},
    {" Payload hardware state = ", FieldConversion::Plain, ""},
    {" Uptime of Power Supply Unit = ", FieldConversion::Uptime, ""},
    {" CRC code = ", FieldConversion::Plain, ""},
};

constexpr std::string_view kObcPrefix = "OBC,";
constexpr int kFirstTelemetrySlot = 7;
// Payload bytes from 0x40 up (every letter among them) start a free-text message.
constexpr unsigned kFirstTextClass = 4;

void AppendInteger(std::int64_t value, std::string& out)
{
    char digits[24];
    const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, result.ptr);
}

// Appends " s = D d H h M mn S s"; every division truncates, so a negative count gives
// negative parts.
void AppendUptime(std::int32_t seconds, std::string& out)
{
    const std::int64_t s = seconds;
    const std::int64_t days = s / 86400;
    const std::int64_t r = s - 86400 * days;
    const std::int64_t hours = r / 60 / 60;
    const std::int64_t r2 = r - 3600 * hours;
    const std::int64_t minutes = r2 / 60;
    const std::int64_t rest = r2 - 60 * minutes;
    out.append(" s = ");
    AppendInteger(days, out);
    out.append(" d ");
    AppendInteger(hours, out);
    out.append(" h ");
    AppendInteger(minutes, out);
    out.append(" mn ");
    AppendInteger(rest, out);
    out.append(" s");
}

// Appends hundredths of a degree with a point before the last two characters, whatever they are.
void AppendTemperature(std::string_view hundredths, std::string& out)
{
    const std::size_t point = hundredths.size() <= 2 ? 0 : hundredths.size() - 2;
    out.append(hundredths.substr(0, point)).append(".").append(hundredths.substr(point));
}

// Replaces text with one telemetry line, reusing its storage: the slots keep their buffers
// from frame to frame, so stepping through a capture allocates nothing.
void WriteField(const FieldRule& rule, std::string_view field, std::string& text)
{
    text.assign(rule.before);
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
    text.append(rule.after);
}

void ClearSlot(DisplaySlot& slot)
{
    slot.text.clear();
    slot.visible = false;
}

// Fills one slot per rule from the comma-separated fields of the payload from cursor on; the
// last rule takes the rest of the payload. A payload that ends early ends its field there, and
// the slots of the fields it lacks stay hidden.
void ShowFields(std::span<const FieldRule> rules, std::string_view payload, std::size_t cursor,
                DisplaySlots& slots)
{
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const bool last = i + 1 == rules.size();
        const std::string_view rest = cursor < payload.size() ? payload.substr(cursor) : std::string_view();
        const std::size_t comma = last ? std::string_view::npos : rest.find(',');
        const std::string_view field = rest.substr(0, comma);
        DisplaySlot& slot = slots.Label(kFirstTelemetrySlot + static_cast<int>(i));
        WriteField(rules[i], field, slot.text);
        slot.visible = true;
        if (comma == std::string_view::npos)
            return;
        cursor += comma + 1;
    }
}

void ShowTestMessage(std::string_view payload, DisplaySlots& slots)
{
    slots.Label(6).text = " Test message for radio amateurs:";
    // One copy of the message, which may be as long as the capture.
    std::string& message = slots.Label(7).text;
    message.reserve(payload.size() + 1);
    message.assign(" ").append(payload);
    slots.Label(7).visible = true;
    // A message always shows the frame selector with its caption and number.
    for (const int n : {1, 2, 3, 4, 5})
        slots.Label(n).visible = true;
    slots.UpDown1Visible = true;
}

} // namespace

std::string FormatField(std::string_view before, FieldConversion conversion, std::string_view field,
                        std::string_view after)
{
    std::string text;
    WriteField({before, conversion, after}, field, text);
    return text;
}

void calcula(const TCaptureData& data, DisplaySlots& slots)
{
    DecodeReceptionTime(data, slots.Label(3));
    for (int n = kFirstTelemetrySlot; n <= DisplaySlots::kLast; ++n)
        ClearSlot(slots.Label(n));
    slots.Label(6).visible = true;

    const std::size_t frame = data.SelectedFrame - 1;
    const std::string_view decoded = data.DecodedLines[frame];
    if (decoded.size() <= kPayloadStart) {
        slots.Label(6).text = " Frame without payload";
        return;
    }
    const std::string_view payload = data.PayloadText(frame);
    const unsigned payloadClass = static_cast<unsigned char>(payload[0]) >> 4;
    if (payloadClass < kFirstTextClass) {
        slots.Label(6).text = " TRX beacon packet:";
        ShowFields(kTrxFields, payload, 0, slots);
        return;
    }
    ShowTestMessage(payload, slots);
    if (payload.starts_with(kObcPrefix)) {
        slots.Label(6).text = " OBC beacon packet:";
        ClearSlot(slots.Label(7));
        ShowFields(kObcFields, payload, kObcPrefix.size(), slots);
    }
}

} // namespace orvex
