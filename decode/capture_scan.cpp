#include "decode/capture_scan.h"

#include "decode/capture_blocks.h"
#include "decode/capture_data.h"
#include "decode/capture_parser.h"
#include "decode/errors.h"
#include "decode/unescape.h"

#include <utility>

namespace orvex {

namespace {

// Hands the satellite frames to the visitor with the reception time of the record before each,
// and keeps track of where a later scan must resume.
class ScanSink : public RecordSink
{
public:
    ScanSink(std::uint64_t base, const FrameVisitor& visit)
        : base_(base)
        , visit_(visit)
        , settledEnd_(base)
    {
    }

    void record(const CaptureRecord& record) override
    {
        // Records that only the file's end completed may read otherwise once the file grows:
        // they are read again by the next scan.
        if (fileEnded_)
            return;
        if (record.satellite)
            visitFrame(record);
        // A later scan starts again at a reception-time record for the frame after it, unless
        // the record was handed over as a frame itself.
        lastWasTime_ = record.timeRecord && !record.satellite;
        lastTimeKept_ = record.timeRecord;
        if (record.timeRecord) {
            lastTimeStart_ = base_ + record.start;
            timeMs_ = ReceptionMilliseconds(record.line).value_or(kUnknownTime);
            timeText_.assign(ReceptionTimeText(record.line));
            textTimeMs_ = timeMs_ == kUnknownTime ? TextReceptionMilliseconds(record.line).value_or(kUnknownTime)
                                                  : kUnknownTime;
        }
        settledEnd_ = base_ + record.end;
        ++records_;
    }

    // The parser is about to take the bytes left at the file's end.
    void fileEnded() { fileEnded_ = true; }

    std::uint64_t resumeOffset() const { return lastWasTime_ ? lastTimeStart_ : settledEnd_; }
    std::size_t frames() const { return frames_; }
    std::size_t records() const { return records_; }

private:
    void visitFrame(const CaptureRecord& record)
    {
        ScannedFrame frame;
        frame.recordStart = base_ + record.start;
        frame.recordEnd = base_ + record.end;
        if (record.line.find(kFesc) == std::string_view::npos) {
            frame.bytes = record.line;
        } else {
            UnescapeKissInto(record.line, decoded_);
            frame.bytes = decoded_;
        }
        if (lastTimeKept_) {
            frame.timeMs = timeMs_;
            frame.timeText = timeText_;
            frame.textTimeMs = textTimeMs_;
        }
        frame.kind = ClassifyPayload(
            frame.bytes.size() > kPayloadStart ? frame.bytes.substr(kPayloadStart) : std::string_view());
        ++frames_;
        visit_(frame);
    }

    std::uint64_t base_;
    const FrameVisitor& visit_;
    bool fileEnded_ = false;
    // The last record was a reception-time record: the next frame takes its time.
    bool lastTimeKept_ = false;
    // ... and a later scan must read it again.
    bool lastWasTime_ = false;
    std::uint64_t lastTimeStart_ = 0;
    std::int64_t timeMs_ = kUnknownTime;
    std::int64_t textTimeMs_ = kUnknownTime;
    std::string timeText_;
    std::uint64_t settledEnd_;
    std::size_t frames_ = 0;
    std::size_t records_ = 0;
    std::string decoded_;
};

} // namespace

ScanResult ScanCaptureFile(const std::string& path, std::uint64_t fromOffset, const FrameVisitor& visit)
{
    return ScanCapture(*OpenCaptureFile(path), fromOffset, visit);
}

ScanResult ScanCapture(const CaptureSource& source, std::uint64_t fromOffset, const FrameVisitor& visit)
{
    ScanSink sink(fromOffset, visit);
    CaptureParser parser(sink);
    std::uint64_t end = fromOffset;
    FeedCapture(source, source.openedSize(), fromOffset, parser, &end);
    sink.fileEnded();
    ScanResult result;
    result.unfinishedTailBytes = parser.finish();
    result.resumeOffset = sink.resumeOffset();
    result.endOffset = end;
    result.frames = sink.frames();
    result.records = sink.records();
    return result;
}

} // namespace orvex
