/*
 * Grows a capture from records received live or from the bytes of a capture file. Received records
 * gather in queued_, with reception times put between them; takeQueued gives that one buffer first
 * to the log callback and then to the parser, so both see the same bytes. File bytes go straight
 * to the parser and are not logged. Both paths return what UnescapeNewFrames reports.
 */
#include "decode/live_capture.h"

#include "decode/unescape.h"

namespace orvex {

namespace {

// The opening byte and the command byte stand before a record's data.
constexpr std::size_t kCommandIndex = 1;
constexpr int kTimeBytesAfterZeros = 6;

void AppendReceptionTimeRecord(std::uint64_t millisecondsSince1970, std::string& out)
{
    out.push_back(kFend);
    out.push_back(kTimeRecordCommand);
    out.push_back('\0');
    out.push_back('\0');
    char timeBytes[kTimeBytesAfterZeros]; // most significant first
    // Shifts run from 40 bits down to 0, so 258 gives 00 00 00 00 01 02; bits above the 48th are
    // dropped.
    for (int i = 0; i < kTimeBytesAfterZeros; ++i)
        timeBytes[i] = static_cast<char>((millisecondsSince1970 >> (8 * (kTimeBytesAfterZeros - 1 - i))) & 0xFF);
    AppendKissEscaped(std::string_view(timeBytes, kTimeBytesAfterZeros), out);
    out.push_back(kFend);
}

} // namespace

std::string ReceptionTimeRecord(std::uint64_t millisecondsSince1970)
{
    std::string record;
    AppendReceptionTimeRecord(millisecondsSince1970, record);
    return record;
}

LiveCapture::LiveCapture(CaptureData& data)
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
    queueReceivedRecord(record, receivedMilliseconds);
    return takeQueued();
}

void LiveCapture::queueReceivedRecord(std::string_view record, std::uint64_t receivedMilliseconds)
{
    const bool timeRecord = record.size() > kCommandIndex && record[kCommandIndex] == kTimeRecordCommand;
    // When the source sends a time record, frame A and frame B, A gets no second time, but it
    // clears the flag below, so B gets a record of its own.
    if (!timeRecord && !sourceTimeLast_)
        AppendReceptionTimeRecord(receivedMilliseconds, queued_);
    sourceTimeLast_ = timeRecord;
    if (record.empty())
        return;
    queued_.push_back(kFend);
    queued_.append(record.substr(1));
}

std::size_t LiveCapture::takeQueued()
{
    if (queued_.empty())
        return 0;
    if (logRecord)
        logRecord(queued_);
    parser_.feed(queued_);
    queued_.clear();
    return takeNewFrames();
}

std::size_t LiveCapture::addCaptureBytes(std::string_view bytes)
{
    parser_.feed(bytes);
    return takeNewFrames();
}

std::size_t LiveCapture::takeNewFrames()
{
    return UnescapeNewFrames(data_);
}

} // namespace orvex
