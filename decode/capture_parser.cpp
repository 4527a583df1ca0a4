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

} // namespace

bool IsSatelliteFrame(std::string_view escapedFrame)
{
    return escapedFrame.size() >= kSourceAddressStart + kSatellitePrefix.size()
        && escapedFrame.substr(kSourceAddressStart, kSatellitePrefix.size()) == kSatellitePrefix;
}

void EmptyCapture(CaptureData& data)
{
    data.escapedFrames.clear();
    data.timeRecords.clear();
    data.unescapedFrames.clear();
    data.timeRecordOfFrame.clear();
    data.file.reset();
    data.frameCount = 0;
}

namespace {

// Files records into the lists of a capture held in memory, pairing each satellite frame with
// the reception-time record right before it.
class ListFiler : public RecordSink
{
public:
    explicit ListFiler(CaptureData& data)
        : data_(data)
    {
        EmptyCapture(data_);
    }

    void record(const CaptureRecord& record) override
    {
        if (record.satellite) {
            data_.escapedFrames.push_back(record.line);
            data_.timeRecordOfFrame.push_back(lastTimeRecord_);
            ++data_.frameCount;
        }
        if (record.timeRecord) {
            data_.timeRecords.push_back(record.line);
            lastTimeRecord_ = data_.timeRecords.size() - 1;
        } else {
            lastTimeRecord_ = kNoTimeRecord;
        }
    }

private:
    CaptureData& data_;
    std::size_t lastTimeRecord_ = kNoTimeRecord;
};

// The satellite test reads the data bytes up to the end of the call-sign prefix.
constexpr std::size_t kSatelliteTestBytes = kSourceAddressStart + kSatellitePrefix.size();
// A frame buffer grown past this by one huge frame is given back once the frame is done.
constexpr std::size_t kKeptFrameCapacity = std::size_t{1} << 20;

} // namespace

CaptureParser::CaptureParser(RecordSink& sink)
    : sink_(sink)
{
}

CaptureParser::CaptureParser(CaptureData& data)
    : lists_(std::make_unique<ListFiler>(data))
    , sink_(*lists_)
{
}

CaptureParser::~CaptureParser() = default;

void CaptureParser::feed(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (state_ == State::Opening) {
            const std::size_t taken = takeWholeRecord(bytes.substr(i), consumed_ + i);
            if (taken > 0) {
                i += taken;
                continue;
            }
        }
        switch (state_) {
        case State::Opening:
            recordStart_ = consumed_ + i;
            ++i;
            state_ = State::Command;
            break;
        case State::Command:
            timeBytes_.clear();
            frameBytes_.clear();
            otherStation_ = false;
            state_ = bytes[i++] == kTimeRecordCommand ? State::TimeFirstByte : State::FrameData;
            break;
        case State::FrameData: {
            const std::string_view rest = bytes.substr(i);
            const std::size_t end = rest.find(kFend);
            feedFrameData(rest.substr(0, end));
            if (end == std::string_view::npos) {
                i = bytes.size();
            } else {
                i += end + 1;
                endFrameRecord(consumed_ + i);
            }
            break;
        }
        case State::TimeFirstByte:
            // Only looks: the byte is consumed by the state it leads to.
            state_ = bytes[i] == '\0' ? State::TimeLeadingBlock : State::TimeText;
            break;
        case State::TimeLeadingBlock:
            i += feedTimeLeadingBlock(bytes.substr(i), consumed_ + i);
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
                endTimeRecord(timeBytes_, consumed_ + i);
            }
            break;
        }
        case State::TimeText: {
            const char x = bytes[i++];
            if (x == kFend) {
                endTimeRecord(timeBytes_, consumed_ + i);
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
                endTimeRecord(timeBytes_, consumed_ + i);
            else
                state_ = State::TimeText;
            break;
        }
    }
    consumed_ += bytes.size();
}

// Takes the record at the start of bytes at once when it lies wholly inside them and has one of
// the two shapes nearly every record of a capture has: a received frame, or a reception time of
// eight raw bytes. Only a satellite frame is copied. Returns how many bytes it took; 0 leaves the
// record to the states above, which read it piece by piece with the same result.
std::size_t CaptureParser::takeWholeRecord(std::string_view bytes, std::uint64_t at)
{
    // Opening 0xC0 and command byte.
    constexpr std::size_t kDataStart = 2;
    constexpr std::size_t kRawTimeRecordSize = kDataStart + kTimeBlockSize + 1;
    if (bytes.size() <= kDataStart)
        return 0;
    if (bytes[1] != kTimeRecordCommand) {
        const std::size_t end = bytes.find(kFend, kDataStart);
        if (end == std::string_view::npos)
            return 0;
        recordStart_ = at;
        const std::string_view frame = bytes.substr(kDataStart, end - kDataStart);
        const bool satellite = IsSatelliteFrame(frame);
        endRecord(satellite ? frame : std::string_view(), at + end + 1, false, satellite);
        return end + 1;
    }
    if (bytes.size() >= kRawTimeRecordSize && bytes[kDataStart] == '\0' && bytes[kRawTimeRecordSize - 1] == kFend) {
        recordStart_ = at;
        endTimeRecord(bytes.substr(kDataStart, kTimeBlockSize), at + kRawTimeRecordSize);
        return kRawTimeRecordSize;
    }
    return 0;
}

// Collects the leading block of a record that starts with 0x00 and its ninth byte, which
// tells the raw writing from the escaped one. Returns how many of the bytes it consumed.
std::size_t CaptureParser::feedTimeLeadingBlock(std::string_view bytes, std::uint64_t at)
{
    const std::size_t n = std::min(kTimeBlockSize + 1 - timeBytes_.size(), bytes.size());
    timeBytes_.append(bytes.substr(0, n));
    if (timeBytes_.size() < kTimeBlockSize + 1)
        return n;

    if (timeBytes_[kTimeBlockSize] == kFend) {
        endTimeRecord(std::string_view(timeBytes_).substr(0, kTimeBlockSize), at + n);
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
    const std::uint64_t recordEnd = at + n - unread;
    if (unread <= n) {
        endTimeRecord(UnescapeKiss(record), recordEnd);
        return n - unread;
    }
    // Some of those bytes came in earlier chunks: feed them again before this chunk goes on.
    const std::string earlier = timeBytes_.substr(end + 1, unread - n);
    endTimeRecord(UnescapeKiss(record), recordEnd);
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
            endTimeRecord(UnescapeKiss(std::string_view(timeBytes_).substr(0, end)), restStart);
            feed(rest);
            return finish();
        }
    }
    if (state_ == State::Opening)
        return 0;
    frameBytes_.clear();
    timeBytes_.clear();
    state_ = State::Opening;
    return consumed_ - recordStart_;
}

// Keeps a frame's bytes until the satellite test can be made, and only a satellite frame's after.
void CaptureParser::feedFrameData(std::string_view data)
{
    if (otherStation_)
        return;
    frameBytes_.append(data);
    if (frameBytes_.size() >= kSatelliteTestBytes && !IsSatelliteFrame(frameBytes_)) {
        otherStation_ = true;
        frameBytes_.clear();
    }
}

void CaptureParser::endFrameRecord(std::uint64_t end)
{
    const bool satellite = !otherStation_ && IsSatelliteFrame(frameBytes_);
    endRecord(satellite ? std::string_view(frameBytes_) : std::string_view(), end, false, satellite);
    if (frameBytes_.capacity() > kKeptFrameCapacity)
        std::string().swap(frameBytes_);
}

void CaptureParser::endTimeRecord(std::string_view line, std::uint64_t end)
{
    // A command-0x09 record is tested for the satellite's address like any other record.
    endRecord(line, end, true, IsSatelliteFrame(line));
}

void CaptureParser::endRecord(std::string_view line, std::uint64_t end, bool timeRecord, bool satellite)
{
    state_ = State::Opening;
    if (satellite)
        ++satelliteFrames_;
    sink_.record({recordStart_, end, timeRecord, satellite, line});
    if (recordEnded)
        recordEnded({recordStart_, end, timeRecord});
    if (progress)
        progress(satelliteFrames_);
}

} // namespace orvex
