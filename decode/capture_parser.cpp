#include "decode/capture_parser.h"

#include "decode/unescape.h"

#include <algorithm>

namespace orvex {

namespace {

// The first five characters of the satellite's call sign, "QZ5XV", as they stand in an AX.25
// address field: every character shifted left by one bit.
constexpr std::string_view kSatellitePrefix = "\xA2\xB4\x6A\xB0\xAC";
constexpr std::size_t kSourceAddressStart = 7;

// A raw reception-time block: 0x00 and the seven bytes after it.
constexpr std::size_t kTimeBlockSize = 8;

// The shortest records: an opening byte, a command byte and the closing 0xC0, and for a
// satellite frame the address bytes up to the end of the call-sign prefix between them.
constexpr std::size_t kShortestRecord = 3;
constexpr std::size_t kShortestSatelliteRecord = kShortestRecord + kSourceAddressStart + kSatellitePrefix.size();

} // namespace

bool IsSatelliteFrame(std::string_view escapedFrame)
{
    return escapedFrame.size() >= kSourceAddressStart + kSatellitePrefix.size()
        && escapedFrame.substr(kSourceAddressStart, kSatellitePrefix.size()) == kSatellitePrefix;
}

CaptureParser::CaptureParser(TCaptureData& data) : data_(data)
{
    data_.FrameLines.clear();
    data_.TimeLines.clear();
    data_.DecodedLines.clear();
    data_.FrameTimeRecord.clear();
    data_.FrameCount = 0;
}

void CaptureParser::reserveFor(std::size_t captureBytes)
{
    // Reserving for the most records the capture can hold costs address space, not memory:
    // pages that no entry reaches are never touched. It spares the copies, twice the size of
    // a list, that growing a list would make.
    data_.FrameLines.reserve(captureBytes / kShortestSatelliteRecord, captureBytes);
    data_.FrameTimeRecord.reserve(captureBytes / kShortestSatelliteRecord);
    data_.TimeLines.reserve(captureBytes / kShortestRecord, 0);
}

void CaptureParser::feed(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        switch (state_) {
        case State::Opening:
            recordStart_ = consumed_ + i;
            ++i;
            state_ = State::Command;
            break;
        case State::Command:
            timeBytes_.clear();
            state_ = bytes[i++] == kTimeRecordCommand ? State::TimeFirstByte : State::FrameData;
            break;
        case State::FrameData: {
            const std::string_view rest = bytes.substr(i);
            const std::size_t end = rest.find(kFend);
            data_.FrameLines.appendPending(rest.substr(0, end));
            if (end == std::string_view::npos) {
                i = bytes.size();
            } else {
                i += end + 1;
                endFrameRecord();
            }
            break;
        }
        case State::TimeFirstByte:
            // Only looks: the byte is consumed by the state it leads to.
            state_ = bytes[i] == '\0' ? State::TimeLeadingBlock : State::TimeText;
            break;
        case State::TimeLeadingBlock:
            i += feedTimeLeadingBlock(bytes.substr(i));
            break;
        case State::TimeEscaped: {
            const std::string_view rest = bytes.substr(i);
            const std::size_t end = rest.find(kFend);
            timeBytes_.append(rest.substr(0, end));
            if (end == std::string_view::npos) {
                i = bytes.size();
            } else {
                i += end + 1;
                // In place: the record may be as large as the capture.
                timeBytes_.resize(UnescapeKissInPlace(timeBytes_));
                endTimeRecord(timeBytes_);
            }
            break;
        }
        case State::TimeText: {
            const char x = bytes[i++];
            if (x == kFend) {
                endTimeRecord(timeBytes_);
            } else {
                timeBytes_.push_back(x);
                if (x == '\0') {
                    blockLeft_ = kTimeBlockSize - 1;
                    state_ = State::TimeTextBlock;
                }
            }
            break;
        }
        case State::TimeTextBlock: {
            const std::size_t n = std::min(blockLeft_, bytes.size() - i);
            timeBytes_.append(bytes.substr(i, n));
            i += n;
            blockLeft_ -= n;
            if (blockLeft_ == 0)
                state_ = State::TimeTextAfterBlock;
            break;
        }
        case State::TimeTextAfterBlock:
            // The byte after a block ends the record if it is 0xC0 and is dropped otherwise.
            if (bytes[i++] == kFend)
                endTimeRecord(timeBytes_);
            else
                state_ = State::TimeText;
            break;
        }
    }
    consumed_ += bytes.size();
}

// Collects the leading block of a record that starts with 0x00 and its ninth byte, which
// tells the raw writing from the escaped one. Returns how many of the bytes it consumed.
std::size_t CaptureParser::feedTimeLeadingBlock(std::string_view bytes)
{
    const std::size_t n = std::min(kTimeBlockSize + 1 - timeBytes_.size(), bytes.size());
    timeBytes_.append(bytes.substr(0, n));
    if (timeBytes_.size() < kTimeBlockSize + 1)
        return n;

    if (timeBytes_[kTimeBlockSize] == kFend) {
        endTimeRecord(std::string_view(timeBytes_).substr(0, kTimeBlockSize));
        return n;
    }
    const std::size_t end = timeBytes_.find(kFend);
    if (end == std::string::npos) {
        state_ = State::TimeEscaped;
        return n;
    }
    // An escaped record shorter than a block: it ends at its first 0xC0, and the bytes read
    // past that belong to the next record.
    const std::size_t unread = timeBytes_.size() - end - 1;
    const std::string record = timeBytes_.substr(0, end);
    if (unread <= n) {
        endTimeRecord(UnescapeKiss(record));
        return n - unread;
    }
    // Some of those bytes came in earlier chunks: feed them again before this chunk goes on.
    const std::string earlier = timeBytes_.substr(end + 1, unread - n);
    endTimeRecord(UnescapeKiss(record));
    consumed_ -= earlier.size();
    feed(earlier);
    return 0;
}

std::uint64_t CaptureParser::finish()
{
    if (state_ == State::TimeLeadingBlock) {
        // The capture ends before the ninth byte: the record can only be an escaped one.
        const std::size_t end = timeBytes_.find(kFend);
        if (end != std::string::npos) {
            const std::string rest = timeBytes_.substr(end + 1);
            const std::uint64_t restStart = consumed_ - rest.size();
            consumed_ = restStart;
            endTimeRecord(UnescapeKiss(std::string_view(timeBytes_).substr(0, end)));
            feed(rest);
            return finish();
        }
    }
    if (state_ == State::Opening)
        return 0;
    data_.FrameLines.dropPending();
    timeBytes_.clear();
    state_ = State::Opening;
    return consumed_ - recordStart_;
}

void CaptureParser::endFrameRecord()
{
    if (IsSatelliteFrame(data_.FrameLines.pending())) {
        data_.FrameLines.commitPending();
        data_.FrameTimeRecord.push_back(lastTimeRecord_);
        ++data_.FrameCount;
    } else {
        data_.FrameLines.dropPending();
    }
    lastTimeRecord_ = kNoTimeRecord;
    endRecord();
}

void CaptureParser::endTimeRecord(std::string_view line)
{
    // A command-0x09 record is tested for the satellite's address like any other record.
    if (IsSatelliteFrame(line)) {
        data_.FrameLines.push_back(line);
        data_.FrameTimeRecord.push_back(lastTimeRecord_);
        ++data_.FrameCount;
    }
    data_.TimeLines.push_back(line);
    lastTimeRecord_ = data_.TimeLines.size() - 1;
    endRecord();
}

void CaptureParser::endRecord()
{
    state_ = State::Opening;
    if (progress)
        progress(data_.FrameCount);
}

} // namespace orvex
