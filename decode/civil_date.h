#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvex {

// A day of the proleptic Gregorian calendar.
struct CivilDate
{
    std::int64_t year;
    int month;
    int day;
};

// A count of time units since 1970-01-01 split into whole days and the units into the last one.
struct DayAndRest
{
    std::int64_t day; // since 1970-01-01, negative before it
    std::int64_t rest; // from 0 to unitsPerDay - 1
};

// Splits count (seconds, milliseconds: unitsPerDay of them a day) into the day it falls in and
// the units since that day began, counting days down for a count before 1970.
inline DayAndRest SplitDay(std::int64_t count, std::int64_t unitsPerDay)
{
    DayAndRest split{count / unitsPerDay, count % unitsPerDay};
    if (split.rest < 0) {
        split.rest += unitsPerDay;
        --split.day;
    }
    return split;
}

// Returns the date of a count of days since 1970-01-01 (H. Hinnant's days-to-civil algorithm,
// eras of 400 years: exact for every day an int64 of milliseconds can reach). Inline: the
// reception time of every frame goes through it.
inline CivilDate DateOfDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (H. Hinnant's
// days-from-civil, the inverse of DateOfDays).
inline std::int64_t DaysOfDate(std::int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Reads exactly count decimal digits at text[at] (a field of a written date or time), or
// nothing when text is shorter or one of them is not a digit.
inline std::optional<int> ReadDigits(std::string_view text, std::size_t at, std::size_t count)
{
    if (text.size() < at + count)
        return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace orvex
