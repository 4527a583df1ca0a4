// The settings' values read from and written as text; plain C++, so that orvex-decode parses its
// options without loading Qt.
#include "share/share_settings.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace orvex::share {

namespace {

// Accepts one optional sign, digits and at most one point, with at least one digit: "-33.4", "5."
// and ".5" pass, while "", "-", "." and "1e3" fail. ParseDegrees needs this check because
// from_chars alone would also take exponents, "inf" and "nan".
bool IsDecimal(std::string_view text)
{
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    bool digits = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Blanks around the number are dropped, so "-33.4489, -70.6693" parses with its space. IsDecimal
// has found a digit by the time front() is read, so the text is not empty there.
std::optional<double> ParseDegrees(std::string_view text)
{
    text = TrimBlanks(text);
    if (!IsDecimal(text))
        return std::nullopt;
    // from_chars takes no '+'.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string LocationRangeProblem(const StationLocation& location)
{
    // Written as a negated range so that NaN, for which every comparison is false, counts as
    // outside.
    if (!(location.latitude >= -90 && location.latitude <= 90))
        return "the latitude " + DecimalDegrees(location.latitude) + " is outside -90 to 90";
    if (!(location.longitude >= -180 && location.longitude <= 180))
        return "the longitude " + DecimalDegrees(location.longitude) + " is outside -180 to 180";
    return {};
}

LocationParse ParseLocation(std::string_view text)
{
    const std::string usage = "--location takes LAT,LON in signed decimal degrees, such as -33.4489,-70.6693, not '"
        + std::string(text) + "'";
    // Splits at the first comma. In "1,2,3" the second part is "2,3", which IsDecimal refuses for
    // its comma.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return {std::nullopt, usage};
    const auto latitude = ParseDegrees(text.substr(0, comma));
    const auto longitude = ParseDegrees(text.substr(comma + 1));
    if (!latitude || !longitude)
        return {std::nullopt, usage};
    const StationLocation location{*latitude, *longitude};
    if (const std::string range = LocationRangeProblem(location); !range.empty())
        return {std::nullopt, "--location: " + range};
    return {location, {}};
}

// Takes digits only, from 1 to 2147483647. "2147483648" fits the unsigned value but fails the
// upper limit, "5000000000" overflows and comes back as an error, and "12a" leaves end short of
// the text's end.
std::optional<std::uint32_t> ParseNoradId(std::string_view text)
{
    std::uint32_t value = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0
        || value > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return value;
}

std::string DecimalDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return std::isnan(degrees) ? "nan" : (degrees < 0 ? "-inf" : "inf");
    // Fixed notation has no exponent, so extreme values get long: the largest double has 309
    // digits before the point, and the smallest takes 326 characters.
    char text[400];
    const auto [end, error] = std::to_chars(std::begin(text), std::end(text), degrees, std::chars_format::fixed);
    return error == std::errc() ? std::string(std::begin(text), end) : std::string("?");
}

std::size_t Utf8Characters(std::string_view text)
{
    std::size_t characters = 0;
    for (const char byte : text) {
        // Bytes of the form 10xxxxxx continue a character, so only the others count: "é" is C3 A9
        // and counts once.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++characters;
    }
    return characters;
}

} // namespace orvex::share
