/*
 * Converts reception-time records between their stored forms and the line shown to the user.
 * WriteReceptionRecord tries the eight-byte form first, then the text form, and reports the
 * encoding it wrote, since the two forms differ in it. The DecodeReceptionTime overloads pass from
 * capture to selected frame to that function, and the last one fills in the unknown text when
 * there is no readable record.
 */
#include "decode/reception_time.h"

#include "decode/locale_time.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace orvex {

namespace {

constexpr std::string_view kPrefix = " RX date: ";
constexpr std::size_t kBinaryRecordSize = 8;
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

std::string ReceptionTimeRecord(std::int64_t millisecondsSince1970)
{
    // Bytes 0 and 1 keep these zeros because the loop stops at index 2, so bits above the low 48
    // are lost. 1000 ms is 0x3E8: record[7] becomes 0xE8 and record[6] 0x03.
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
    // The mask drops the two leading bytes, so the result lies between 0 and 2^48 - 1 and can't
    // collide with the negative kUnknownTime.
    return static_cast<std::int64_t>(bigEndian & 0xFFFFFFFFFFFF);
}

std::string_view ReceptionTimeText(std::string_view record)
{
    // The size is tested first because substr throws when its start lies past the end.
    if (record.size() >= kTextRecordSize && record.substr(kTextZoneOffset, 3) == "UTC")
        return record.substr(0, kTextRecordSize);
    return {};
}

std::optional<std::string> FormatReceptionRecord(std::string_view record)
{
    std::string text;
    if (!WriteReceptionRecord(record, text))
        return std::nullopt;
    return text;
}

std::string DecodeReceptionTime(const TCaptureData& data)
{
    DisplaySlot slot;
    DecodeReceptionTime(data, slot);
    // A member of a local isn't moved by a plain return; without std::move the text would be
    // copied.
    return std::move(slot.text);
}

void DecodeReceptionTime(const TCaptureData& data, DisplaySlot& slot)
{
    DecodeReceptionTime(data.Frame(data.SelectedFrame - 1), slot);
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
