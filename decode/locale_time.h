#pragma once

#include <cstdint>
#include <string>

namespace orvex {

// Appends a count of seconds since 1970-01-01 00:00:00 UTC, shown in UTC, as the C library's
// current locale writes it: its short date (%x), then a blank and its time (%X), the time left
// out when it is exactly midnight. The text is always strftime's; when the locale's formats
// hold only numeric fields (day, month, year, hours, minutes, seconds), as the C locale's do,
// it is built directly, since strftime would cost more than the rest of a frame's decoding.
void AppendLocaleDateTime(std::int64_t seconds, std::string& out);

// Appends what AppendLocaleDateTime writes, converted from the time locale's character set
// (EUC-JP, ISO-8859-1...) to UTF-8; bytes that are not characters of that set become '?'.
void AppendLocaleDateTimeAsUtf8(std::int64_t seconds, std::string& out);

} // namespace orvex
