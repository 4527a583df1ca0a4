/*
 * Reads and writes the time records of frames, in a binary form of eight bytes and a text form
 * ending in UTC. The DecodeReceptionTime overloads narrow from the capture to its selected frame
 * to that frame's bytes, where WriteReceptionRecord picks the form and its encoding; if neither
 * fits, the slot gets kUnknownReceptionTime. TextReceptionMilliseconds is apart from that path,
 * which copies the text form without checking its digits.
 */
#include "decode/reception_time.h"

#include "decode/civil_date.h"
#include "decode/locale_time.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace orvex {

namespace {

constexpr std::string_view kPrefix = " RX date: ";
constexpr std::size_t kBinaryRecordSize = 8;
// The length of "2024-05-01 12:34:56.789 UTC": 19 characters up to the seconds, 4 for the fraction
// and 4 for the blank and the zone, which puts UTC at offset 24.
constexpr std::size_t kTextRecordSize = 27;
constexpr std::size_t kTextZoneOffset = 24;

// Replaces text with the " RX date: " text of a record and returns its encoding, or returns
// nothing when the record has neither form.
std::optional<TextEncoding> WriteReceptionRecord(std::string_view record, std::string& text)
{
    if (const auto milliseconds = ReceptionMilliseconds(record)) {
        text.assign(kPrefix);
        AppendLocaleDateTimeAsUtf8(*milliseconds / 1000, text);
        text.append(" UTC");
        return TextEncoding::Utf8;
    }
    if (const std::string_view timeText = ReceptionTimeText(record); !timeText.empty()) {
        text.assign(kPrefix).append(timeText);
        return TextEncoding::Windows1252;
    }
    return std::nullopt;
}

} // namespace

// Gives the eight data bytes alone; the overload taking an unsigned count adds the command byte
// and the KISS framing. The loop fills from the last byte back, so 258 ends in 01 02, and it stops
// at index 2 to leave the first two bytes zero.
std::string ReceptionTimeRecord(std::int64_t millisecondsSince1970)
{
    std::string record(8, '\0');
    auto ms = static_cast<std::uint64_t>(millisecondsSince1970);
    for (std::size_t i = 7; i >= 2; --i) {
        record[i] = static_cast<char>(ms & 0xFF);
        ms >>= 8;
    }
    return record;
}

std::optional<std::int64_t> ReceptionMilliseconds(std::string_view record)
{
    if (record.size() != kBinaryRecordSize)
        return std::nullopt;
    // The last six of the eight bytes, most significant first; the first two do not count.
    std::uint64_t bigEndian;
    std::memcpy(&bigEndian, record.data(), sizeof bigEndian);
    if constexpr (std::endian::native == std::endian::little)
        bigEndian = __builtin_bswap64(bigEndian);
    return static_cast<std::int64_t>(bigEndian & 0xFFFFFFFFFFFF);
}

// The view returned points into record, so it lasts only as long as those bytes do. Anything after
// the zone is cut off.
std::string_view ReceptionTimeText(std::string_view record)
{
    if (record.size() >= kTextRecordSize && record.substr(kTextZoneOffset, 3) == "UTC")
        return record.substr(0, kTextRecordSize);
    return {};
}

namespace {

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

std::optional<std::int64_t> TextReceptionMilliseconds(std::string_view record)
{
    // "YYYY-MM-DD HH:MM:SS" then ".mmm UTC" or " UTC".
    constexpr std::size_t kSecondsEnd = 19;
    // The length is tested first because it covers the fixed indexes read after it. The form
    // without a fraction takes 23 characters, the one with it 27.
    if (record.size() < kSecondsEnd + 4 || record[4] != '-' || record[7] != '-' || record[10] != ' '
        || record[13] != ':' || record[16] != ':')
        return std::nullopt;
    std::optional<int> milliseconds = 0;
    if (record.substr(kSecondsEnd, 4) != " UTC") {
        if (record.size() < kSecondsEnd + 8 || record[kSecondsEnd] != '.' || record.substr(kSecondsEnd + 4, 4) != " UTC")
            return std::nullopt;
        milliseconds = ReadDigits(record, kSecondsEnd + 1, 3);
    }
    const auto year = ReadDigits(record, 0, 4);
    const auto month = ReadDigits(record, 5, 2);
    const auto day = ReadDigits(record, 8, 2);
    const auto hour = ReadDigits(record, 11, 2);
    const auto minute = ReadDigits(record, 14, 2);
    const auto second = ReadDigits(record, 17, 2);
    // The month is known to be 1 to 12 before DaysInMonth uses it as an index, so the order of
    // these tests matters.
    if (!year || !month || !day || !hour || !minute || !second || !milliseconds || *year < 1970 || *month < 1
        || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    // A time of 01:02:03.500 adds 3723 seconds to those of the day, and so 3723500 milliseconds to
    // the result.
    const std::int64_t seconds = DaysOfDate(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
    return seconds * 1000 + *milliseconds;
}

std::optional<std::string> FormatReceptionRecord(std::string_view record)
{
    std::string text;
    if (!WriteReceptionRecord(record, text))
        return std::nullopt;
    return text;
}

std::string DecodeReceptionTime(const CaptureData& data)
{
    DisplaySlot slot;
    DecodeReceptionTime(data, slot);
    return std::move(slot.text);
}

void DecodeReceptionTime(const CaptureData& data, DisplaySlot& slot)
{
    // selectedFrame counts from 1, while Frame takes an index from 0.
    DecodeReceptionTime(data.Frame(data.selectedFrame - 1), slot);
}

void DecodeReceptionTime(const FrameBytes& frame, DisplaySlot& slot)
{
    std::optional<TextEncoding> encoding;
    if (frame.hasTimeRecord)
        encoding = WriteReceptionRecord(frame.timeRecord, slot.text);
    if (!encoding) {
        slot.text.assign(kUnknownReceptionTime);
        encoding = TextEncoding::Windows1252;
    }
    slot.encoding = *encoding;
}

} // namespace orvex
