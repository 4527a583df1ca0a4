#pragma once

#include "share/outbox.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::share {

// The SatNOGS DB's telemetry address; the trailing slash belongs to it (without it the server
// answers with a redirect, which a POST does not follow).
inline constexpr std::string_view kDefaultServer = "https://db.satnogs.org/api/telemetry/";
// The server keeps at most this many characters of the call sign and of the version.
inline constexpr std::size_t kMaxFieldCharacters = 45;

struct StationLocation
{
    // Decimal degrees, north and east positive.
    double latitude = 0;
    double longitude = 0;
};

// What sharing needs, all of it from the user: the command line's options over the window's
// Station settings. Nothing has a default but the server: a NORAD ID that is not the user's
// would create a satellite on the server, and a made-up location would place the station.
struct ShareSettings
{
    std::string server{kDefaultServer};
    std::optional<std::uint32_t> noradId;
    // UTF-8.
    std::string callSign;
    std::optional<StationLocation> location;
};

// The setting a problem is about; the command line names its option, the window its field.
enum class ShareField {
    NoradId,
    CallSign,
    Location,
    Server,
    // The program's own version field, which no user sets.
    Version,
};

// Why a setting keeps the frames from being sent, without where to set it: "no NORAD ID", "the
// latitude 91 is outside -90 to 90". Each program says that itself (CommandLineText, and the
// window's own wording).
struct SettingProblem
{
    ShareField field = ShareField::NoradId;
    std::string reason;
    // The value the station settings keep cannot be used ("the NORAD ID 'ORVEX' in the window's
    // Station settings is not a catalogue number…"): it is to be corrected there, not set.
    bool stored = false;

    bool operator==(const SettingProblem&) const = default;
};

// Returns each setting that keeps the frames from being sent, in the order NORAD ID, call sign,
// location, server; nothing when they can be used. A location of 0,0 counts as none: it is where
// an unset location points.
std::vector<SettingProblem> ShareSettingsProblems(const ShareSettings& settings);

// A problem as the command line says it, naming the option that gives the setting: "no NORAD ID:
// give --norad-id or set it in the window's Station settings".
std::string CommandLineText(const SettingProblem& problem);

// ShareSettingsProblems as the command line says them.
std::vector<std::string> CheckShareSettings(const ShareSettings& settings);

// Says why a server address is none that sharing or pulling can use ("the server address 'X' is
// not an https:// or http:// address"), or returns the empty text.
std::string ServerProblem(const std::string& server);
// ServerProblem for a server that is sent a secret (the SatNOGS DB's API token): an http://
// address is refused unless it is on this machine (localhost, 127.0.0.0/8, ::1), where nothing
// crosses a network.
std::string SecretServerProblem(const std::string& server);

// Returns the target of settings that passed CheckShareSettings.
ShareTarget TargetOf(const ShareSettings& settings);

struct LocationParse
{
    std::optional<StationLocation> location;
    // Why the text was refused, when it was.
    std::string error;
};

// Says which coordinate is out of its range, or nothing. NaN is out of every range.
std::string LocationRangeProblem(const StationLocation& location);

// Reads --location's "LAT,LON" in signed decimal degrees ("-33.4489,-70.6693"; blanks around
// either number are allowed, exponents, "inf" and "nan" are not), latitude within -90 to 90 and
// longitude within -180 to 180.
LocationParse ParseLocation(std::string_view text);

// Reads a NORAD catalogue number: decimal digits only, from 1 to 2147483647 (what the server's
// field holds).
std::optional<std::uint32_t> ParseNoradId(std::string_view text);

// Returns degrees in plain decimal notation with as many digits as they need and a '.' in every
// locale: -33.4489 gives "-33.4489", 90 gives "90", 1e-7 gives "0.0000001".
std::string DecimalDegrees(double degrees);

// Returns the number of characters of UTF-8 text (bytes that do not continue a character).
std::size_t Utf8Characters(std::string_view text);

} // namespace orvex::share
