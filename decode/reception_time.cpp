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

std::string FormatUtc(std::int64_t seconds)
{
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc {};
    if (::gmtime_r(&time, &utc) == nullptr)
        return "?";
    const char* format = seconds % kSecondsPerDay == 0 ? "%x" : "%x %X";
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, format, &utc);
    return std::string(text, length);
}

} // namespace

std::optional<std::string> FormatReceptionRecord(std::string_view record)
{
    if (record.size() == kBinaryRecordSize) {
        std::int64_t milliseconds = 0;
        for (std::size_t i = 2; i < kBinaryRecordSize; ++i)
            milliseconds = (milliseconds << 8) | static_cast<unsigned char>(record[i]);
        return std::string(kPrefix) + FormatUtc(milliseconds / 1000) + " UTC";
    }
    if (record.size() >= kTextRecordSize && record.substr(kTextZoneOffset, 3) == "UTC")
        return std::string(kPrefix) + std::string(record.substr(0, kTextRecordSize));
    return std::nullopt;
}

std::string DecodeReceptionTime(const TCaptureData& data)
{
    const std::size_t frame = data.SelectedFrame - 1;
    if (frame >= data.FrameTimeRecord.size() || data.FrameTimeRecord[frame] == kNoTimeRecord)
        return std::string(kUnknownReceptionTime);
    return FormatReceptionRecord(data.TimeLines[data.FrameTimeRecord[frame]])
        .value_or(std::string(kUnknownReceptionTime));
}

} // namespace orvex
