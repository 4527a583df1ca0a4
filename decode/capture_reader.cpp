#include "decode/capture_reader.h"

#include "decode/capture_blocks.h"
#include "decode/capture_file.h"
#include "decode/capture_parser.h"
#include "decode/errors.h"
#include "decode/frame_checksum.h"
#include "decode/paths.h"
#include "decode/unescape.h"

#include <memory>
#include <new>
#include <utility>

namespace orvex {

namespace {

// What a satellite frame and its reception-time record take in a usual capture: the index is
// reserved for that many frames up front, and grows in the rare capture of shorter frames.
constexpr std::size_t kUsualFrameBytes = 96;
// A frame's kind is told by its first payload bytes: "OBC," at most.
constexpr std::size_t kKindBytes = kPayloadStart + kObcPrefix.size();

// Returns the kind of a satellite frame from its escaped bytes, unescaping them only when an
// escape stands before the end of the bytes that tell the kind.
FrameKind KindOfEscapedFrame(std::string_view escaped, std::string& scratch)
{
    if (escaped.substr(0, kKindBytes).find(kFesc) == std::string_view::npos)
        return ClassifyPayload(escaped.size() > kPayloadStart ? escaped.substr(kPayloadStart) : std::string_view());
    UnescapeKissInto(escaped, scratch);
    return ClassifyPayload(
        scratch.size() > kPayloadStart ? std::string_view(scratch).substr(kPayloadStart) : std::string_view());
}

// Indexes the satellite frames of a capture as the parser finds them, each with the
// reception-time record right before it.
class IndexBuilder : public RecordSink
{
public:
    explicit IndexBuilder(CaptureIndex& index)
        : index_(index)
    {
    }

    void record(const CaptureRecord& record) override
    {
        if (record.satellite) {
            const bool paired = lastWasTime_;
            index_.push_back({record.start, record.end, paired ? lastTimeStart_ : record.start,
                KindOfEscapedFrame(record.line, scratch_),
                FrameChecksum(paired ? lastTimeHash_ : kNoTimeRecordHash, record.line)});
        }
        lastWasTime_ = record.timeRecord;
        if (record.timeRecord) {
            lastTimeStart_ = record.start;
            lastTimeHash_ = HashBytes(record.line);
        }
    }

private:
    CaptureIndex& index_;
    bool lastWasTime_ = false;
    std::uint64_t lastTimeStart_ = 0;
    std::uint64_t lastTimeHash_ = 0;
    std::string scratch_;
};

void TakeIndex(std::unique_ptr<const CaptureSource>& source, CaptureIndex& index, CaptureData& data)
{
    data.frameCount = index.size();
    data.file = std::make_shared<const CaptureFile>(std::move(source), std::move(index));
}

// Indexes the capture that source holds into data, which keeps the source to read frames back.
ReadResult ReadCaptureSource(
    std::unique_ptr<const CaptureSource> source, CaptureData& data, const ReadCallbacks& callbacks)
{
    const std::string& name = source->name();
    const std::uint64_t size = source->openedSize();
    EmptyCapture(data);
    data.hexFilePath = HexFileNameFor(data.startFolder, name);
    ReadResult result;
    if (size == 0)
        return result;

    result.outcome = ReadOutcome::Read;
    CaptureIndex index;
    IndexBuilder builder(index);
    CaptureParser parser(builder);
    parser.progress = callbacks.progress;
    try {
        index.reserve(static_cast<std::size_t>(size / kUsualFrameBytes));
        if (callbacks.started)
            callbacks.started();
        FeedCapture(*source, size, 0, parser);
    } catch (const std::bad_alloc&) {
        throw CaptureError(CaptureReadErrorText(name, "not enough memory to load it"));
    } catch (const CaptureError&) {
        // The frames read before the failure stay loaded.
        TakeIndex(source, index, data);
        throw;
    }
    result.ignoredTailBytes = parser.finish();
    TakeIndex(source, index, data);
    return result;
}

} // namespace

ReadResult ReadCaptureFile(const std::string& path, CaptureData& data, const ReadCallbacks& callbacks)
{
    return ReadCaptureSource(OpenCaptureFile(path), data, callbacks);
}

ReadResult ReadCaptureBytes(
    std::string bytes, const std::string& name, CaptureData& data, const ReadCallbacks& callbacks)
{
    return ReadCaptureSource(std::make_unique<const MemorySource>(std::move(bytes), name), data, callbacks);
}

} // namespace orvex
