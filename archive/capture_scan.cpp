#include "archive/capture_scan.h"

#include "decode/capture_parser.h"
#include "decode/errors.h"
#include "decode/file_descriptor.h"
#include "decode/reception_time.h"
#include "decode/unescape.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex::archive {

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// The lists the parser fills are emptied once they hold this many frames.
constexpr std::size_t kFramesKept = 4096;

// Hands each satellite frame the parser completes to visit, and keeps where the scan may resume.
class FrameVisitor
{
public:
    FrameVisitor(TCaptureData& data, std::uint64_t from, const std::function<void(const ScannedFrame&)>& visit)
        : data_(data)
        , from_(from)
        , resumeOffset_(from)
        , visit_(visit)
    {
    }

    void recordEnded(const CaptureParser::RecordSpan& span)
    {
        const std::uint64_t start = from_ + span.start;
        const std::uint64_t end = from_ + span.end;
        resumeOffset_ = span.timeRecord ? start : end;
        if (data_.FrameLines.size() > visited_)
            visitLast(start, end);
        // After a record that is not a time record no later frame pairs with anything kept: the
        // lists can be emptied without changing what the parser finds.
        if (!span.timeRecord && data_.FrameLines.size() >= kFramesKept) {
            data_.FrameLines.clear();
            data_.TimeLines.clear();
            data_.FrameTimeRecord.clear();
            visited_ = 0;
        }
    }

    std::uint64_t resumeOffset() const { return resumeOffset_; }

private:
    void visitLast(std::uint64_t start, std::uint64_t end)
    {
        const std::size_t i = data_.FrameLines.size() - 1;
        visited_ = data_.FrameLines.size();
        bytes_.assign(data_.FrameLines[i]);
        bytes_.resize(UnescapeKissInPlace(bytes_));
        ScannedFrame frame;
        frame.recordStart = start;
        frame.recordEnd = end;
        frame.bytes = bytes_;
        if (const std::size_t record = data_.FrameTimeRecord[i]; record != kNoTimeRecord) {
            frame.timeMs = ReceptionMilliseconds(data_.TimeLines[record]).value_or(kScanNoTime);
            frame.timeText = ReceptionTimeText(data_.TimeLines[record]);
        }
        const std::string_view payload = frame.bytes.size() > kPayloadStart ? frame.bytes.substr(kPayloadStart) : "";
        frame.kind = ClassifyPayload(payload);
        visit_(frame);
    }

    TCaptureData& data_;
    std::uint64_t from_;
    std::uint64_t resumeOffset_;
    const std::function<void(const ScannedFrame&)>& visit_;
    std::size_t visited_ = 0;
    std::string bytes_;
};

std::string ReadErrorText(const std::string& path, const std::string& reason)
{
    return "cannot read capture file '" + path + "': " + reason;
}

} // namespace

ScanResult ScanCapture(
    const std::string& path, std::uint64_t from, const std::function<void(const ScannedFrame& frame)>& visit)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0)
        throw CaptureError(SystemErrorText("cannot open capture file", path, errno));
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        throw CaptureError(SystemErrorText("cannot read capture file", path, errno));
    if (!S_ISREG(status.st_mode))
        throw CaptureError(ReadErrorText(path, "not a regular file"));

    ScanResult result;
    TCaptureData data;
    CaptureParser parser(data);
    FrameVisitor visitor(data, from, visit);
    parser.recordEnded = [&visitor](const CaptureParser::RecordSpan& span) { visitor.recordEnded(span); };

    const auto block = std::make_unique<char[]>(kBlockSize);
    std::uint64_t offset = from;
    for (;;) {
        const ssize_t got = ::pread(file.get(), block.get(), kBlockSize, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw CaptureError(SystemErrorText("read error at byte " + std::to_string(offset) + " of", path, errno));
        if (got == 0)
            break;
        parser.feed(std::string_view(block.get(), static_cast<std::size_t>(got)));
        offset += static_cast<std::uint64_t>(got);
    }
    result.fileSize = std::max(offset, from);
    result.emptyFile = result.fileSize == 0;
    result.unfinishedBytes = parser.finish();
    result.resumeOffset = visitor.resumeOffset();
    return result;
}

} // namespace orvex::archive
