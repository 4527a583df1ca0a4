/*
 * Builds the form body that carries one received frame to the server. Small functions turn each
 * value into plain text, and a single append step encodes it while joining the fields, so encoding
 * a value earlier would encode it twice. Entries have to be checked first, because building the
 * body does not check them again.
 */
#include "share/telemetry_form.h"

#include "decode/telemetry_text.h"
#include "orvex/version.h"

#include <cmath>

namespace orvex::share {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kProgramName = "orvex-decoder";
// 0000-01-01T00:00:00.000Z and 9999-12-31T23:59:59.999Z.
constexpr std::int64_t kFirstTimestampMs = -62'167'219'200'000;
constexpr std::int64_t kLastTimestampMs = 253'402'300'799'999;

// Spelled out as ASCII ranges, so that the locale plays no part and the bytes of a multi-byte
// UTF-8 character are encoded.
bool KeptAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-'
        || c == '.' || c == '_';
}

// Only the value is encoded, so the name must already be fit for a form.
void AppendField(std::string_view name, std::string_view value, std::string& body)
{
    if (!body.empty())
        body += '&';
    body += name;
    body += '=';
    AppendFormEncoded(value, body);
}

// The sign moves into the letter: -33.4489 becomes 33.4489S. Negative zero is not below 0 and
// takes the positive letter.
std::string Hemisphere(double degrees, char positive, char negative)
{
    return DecimalDegrees(std::fabs(degrees)) + (degrees < 0 ? negative : positive);
}

} // namespace

std::string VersionField()
{
    return std::string(kProgramName) + " " + ORVEX_VERSION;
}

void AppendFormEncoded(std::string_view text, std::string& out)
{
    for (const char byte : text) {
        // Plain char may be signed: without the cast, a byte such as 0xC3 could give a negative
        // index into the digits. Here it becomes %C3.
        const auto c = static_cast<unsigned char>(byte);
        if (KeptAsIs(c)) {
            out += byte;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0x0F];
        }
    }
}

std::string TimestampField(std::int64_t milliseconds)
{
    std::string text;
    AppendIsoTime(milliseconds, text);
    return text;
}

std::string FrameField(const std::vector<std::uint8_t>& frame)
{
    std::string hex;
    hex.reserve(frame.size() * 2);
    for (const std::uint8_t byte : frame) {
        hex += kHexDigits[byte >> 4];
        hex += kHexDigits[byte & 0x0F];
    }
    return hex;
}

std::string LatitudeField(double degrees)
{
    return Hemisphere(degrees, 'N', 'S');
}

std::string LongitudeField(double degrees)
{
    return Hemisphere(degrees, 'E', 'W');
}

std::string CheckEntry(const OutboxEntry& entry)
{
    if (entry.frame.empty())
        return "not sent: the frame is empty";
    // Both bounds are allowed: the last millisecond of 9999 passes, the next one is refused.
    if (entry.receivedAtMs < kFirstTimestampMs || entry.receivedAtMs > kLastTimestampMs)
        return "not sent: the reception time (" + std::to_string(entry.receivedAtMs)
            + " ms since 1970) is outside the years 0000 to 9999";
    return {};
}

std::string TelemetryFormBody(const ShareSettings& settings, const OutboxEntry& entry)
{
    std::string body;
    // Two hex digits per frame byte plus a starting size for the other fields; a longer body still
    // grows.
    body.reserve(200 + entry.frame.size() * 2);
    const StationLocation location = settings.location.value_or(StationLocation{});
    AppendField("noradID", std::to_string(settings.noradId.value_or(0)), body);
    AppendField("source", settings.callSign, body);
    AppendField("timestamp", TimestampField(entry.receivedAtMs), body);
    AppendField("frame", FrameField(entry.frame), body);
    AppendField("locator", "longLat", body);
    AppendField("latitude", LatitudeField(location.latitude), body);
    AppendField("longitude", LongitudeField(location.longitude), body);
    AppendField("version", VersionField(), body);
    return body;
}

} // namespace orvex::share
