#include "decode/reception_time.h"

#include <cstdint>
#include <ctime>

namespace orvex {

namespace {

constexpr std::string_view kPrefix = " RX date: ";
constexpr std::size_t kBinaryRecordSize = 8;
constexpr std::size_t kTextRecordSize = 27;
constexpr std::size_t kTextZoneOffset = 24;
constexpr std::int64_t kSecondsPerDay = 86400;

// Appends the UTC date and time as the C library's locale writes them: short date and time,
// the time left out at exactly midnight.
void AppendUtc(std::int64_t seconds, std::string& out)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc {};
    if (::gmtime_r(&time, &utc) == nullptr) {
        out.append("?");
        return;
    }
    const char* format = seconds % kSecondsPerDay == 0 ? "%x" : "%x %X";
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, format, &utc);
    out.append(text, length);
}

// Replaces text with the " RX date: " text of a record, or returns false when the record has
// neither form.
bool WriteReceptionRecord(std::string_view record, std::string& text)
{
    if (record.size() == kBinaryRecordSize) {
        std::int64_t milliseconds = 0;
        for (std::size_t i = 2; i < kBinaryRecordSize; ++i)
            milliseconds = (milliseconds << 8) | static_cast<unsigned char>(record[i]);
        text.assign(kPrefix);
        AppendUtc(milliseconds / 1000, text);
        text.append(" UTC");
        return true;
    }
    if (record.size() >= kTextRecordSize && record.substr(kTextZoneOffset, 3) == "UTC") {
        text.assign(kPrefix).append(record.substr(0, kTextRecordSize));
        return true;
    }
    return false;
}

} // namespace

std::optional<std::string> FormatReceptionRecord(std::string_view record)
{
    std::string text;
    if (!WriteReceptionRecord(record, text))
        return std::nullopt;
    return text;
}

std::string DecodeReceptionTime(const TCaptureData& data)
{
    std::string text;
    DecodeReceptionTime(data, text);
    return text;
}

void DecodeReceptionTime(const TCaptureData& data, std::string& text)
{
    const std::size_t frame = data.SelectedFrame - 1;
    if (frame >= data.FrameTimeRecord.size() || data.FrameTimeRecord[frame] == kNoTimeRecord
        || !WriteReceptionRecord(data.TimeLines[data.FrameTimeRecord[frame]], text))
        text.assign(kUnknownReceptionTime);
}

} // namespace orvex
