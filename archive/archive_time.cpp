/*
 * Reads a date, or a date with a time, at fixed positions and adds up its milliseconds, refusing
 * whatever differs in length or separators.
 */
#include "archive/archive_time.h"

#include "decode/civil_date.h"

namespace orvex::archive {

std::optional<std::int64_t> ParseArchiveTime(std::string_view text)
{
    // 2026-12-13[T09:41:42[.093]Z]
    const auto year = ReadDigits(text, 0, 4);
    const auto month = ReadDigits(text, 5, 2);
    const auto day = ReadDigits(text, 8, 2);
    // The separators are looked at only once all three numbers were found.
    if (!year || !month || !day || text[4] != '-' || text[7] != '-' || *month < 1 || *month > 12 || *day < 1)
        return std::nullopt;
    const std::int64_t days = DaysOfDate(*year, *month, *day);
    // A day past the month's end comes out as another date.
    const CivilDate check = DateOfDays(days);
    // 2026-02-30 comes back as 2 March, so the month differs and it is refused.
    if (check.month != *month || check.day != *day)
        return std::nullopt;
    std::int64_t ms = days * 86400000;
    if (text.size() == 10)
        return ms;
    const auto hours = ReadDigits(text, 11, 2);
    const auto minutes = ReadDigits(text, 14, 2);
    const auto seconds = ReadDigits(text, 17, 2);
    if (text.size() < 20 || text[10] != 'T' || text[13] != ':' || text[16] != ':' || !hours || !minutes || !seconds
        || *hours > 23 || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    // 09:41:42 is 34902 s, which adds 34902000 ms.
    ms += ((*hours * 60 + *minutes) * 60 + *seconds) * std::int64_t{1000};
    if (text.size() == 20 && text[19] == 'Z')
        return ms;
    const auto millis = ReadDigits(text, 20, 3);
    // The fraction takes exactly three digits: ".093Z" adds 93 ms, ".09Z" is refused.
    if (text.size() == 24 && text[19] == '.' && millis && text[23] == 'Z')
        return ms + *millis;
    return std::nullopt;
}

} // namespace orvex::archive
