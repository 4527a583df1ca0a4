#pragma once

#include "share/outbox.h"
#include "share/share_settings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::share {

// The form the server takes, one POST per frame, as application/x-www-form-urlencoded:
//   noradID=99999&source=PY2XYZ&timestamp=2026-12-13T09%3A41%3A42.093Z&frame=86A240...
//   &locator=longLat&latitude=33.4489S&longitude=70.6693W&version=orvex-decoder+1.0.0
// (one line). The server stores every POST as it comes, duplicates included.

// Returns the version field: "orvex-decoder" and the program's version, such as
// "orvex-decoder 1.0.0".
std::string VersionField();

// Appends text as a form value: letters, digits and "*-._" as they are, the blank as '+', every
// other byte as '%' and two upper-case hex digits (the urlencoded serializer of HTML forms).
void AppendFormEncoded(std::string_view text, std::string& out);

// Returns a reception time as the server wants it, always with the milliseconds:
// "2026-12-13T09:41:42.000Z".
std::string TimestampField(std::int64_t milliseconds);

// Returns the frame as upper-case hex without blanks: {0x86, 0x0A} gives "860A".
std::string FrameField(const std::vector<std::uint8_t>& frame);

// Returns the latitude in decimal degrees followed by N or S ("33.4489S"; 0 is "0N"), and the
// longitude followed by E or W ("70.6693W"; 0 is "0E").
std::string LatitudeField(double degrees);
std::string LongitudeField(double degrees);

// Returns why the entry cannot be sent, or the empty text: a frame must hold bytes, and the
// reception time must fall within the years 0000 to 9999, the timestamp's four digits.
std::string CheckEntry(const OutboxEntry& entry);

// Returns the body of the POST for one entry, exactly as it is sent, for settings that passed
// CheckShareSettings and an entry that passed CheckEntry.
std::string TelemetryFormBody(const ShareSettings& settings, const OutboxEntry& entry);

} // namespace orvex::share
