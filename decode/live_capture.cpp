#include "decode/live_capture.h"

#include "decode/unescape.h"

namespace orvex {

namespace {

// The opening byte and the command byte stand before a record's data.
constexpr std::size_t kCommandIndex = 1;
constexpr int kTimeBytesAfterZeros = 6;

void AppendEscaped(char byte, std::string& out)
{
    if (byte == kFend) {
        out.push_back(kFesc);
        out.push_back(kTfend);
    } else if (byte == kFesc) {
        out.push_back(kFesc);
        out.push_back(kTfesc);
    } else {
        out.push_back(byte);
    }
}

} // namespace

std::string ReceptionTimeRecord(std::uint64_t millisecondsSince1970)
{
    std::string record;
    record.push_back(kFend);
    record.push_back(kTimeRecordCommand);
    record.push_back('\0');
    record.push_back('\0');
    for (int i = kTimeBytesAfterZeros - 1; i >= 0; --i)
        AppendEscaped(static_cast<char>((millisecondsSince1970 >> (8 * i)) & 0xFF), record);
    record.push_back(kFend);
    return record;
}

LiveCapture::LiveCapture(TCaptureData& data)
    : data_(data)
    , parser_(data)
{
    parser_.recordEnded = [this](const CaptureParser::RecordSpan& span) {
        if (!span.timeRecord)
            ++framesReceived_;
    };
}

std::size_t LiveCapture::addReceivedRecord(std::string_view record, std::uint64_t receivedMilliseconds)
{
    const bool timeRecord = record.size() > kCommandIndex && record[kCommandIndex] == kTimeRecordCommand;
    if (!timeRecord && !sourceTimeLast_)
        take(ReceptionTimeRecord(receivedMilliseconds));
    sourceTimeLast_ = timeRecord;
    if (record.empty() || record.front() == kFend) {
        take(record);
    } else {
        std::string opened(record);
        opened.front() = kFend;
        take(opened);
    }
    return takeNewFrames();
}

std::size_t LiveCapture::addCaptureBytes(std::string_view bytes)
{
    parser_.feed(bytes);
    return takeNewFrames();
}

void LiveCapture::take(std::string_view record)
{
    if (logRecord)
        logRecord(record);
    parser_.feed(record);
}

std::size_t LiveCapture::takeNewFrames()
{
    return UnescapeNewFrames(data_);
}

} // namespace orvex
