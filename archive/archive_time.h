#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvex::archive {

// Parses a time of --from/--to: "2026-12-13" (midnight UTC), "2026-12-13T09:41:42Z" or
// "2026-12-13T09:41:42.093Z"; returns ms since 1970-01-01 UTC, or nothing when it is none of these.
std::optional<std::int64_t> ParseArchiveTime(std::string_view text);

} // namespace orvex::archive
