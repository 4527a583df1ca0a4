#include "decode/stream_splitter.h"

namespace orvex {

StreamSplitter::StreamSplitter()
{
    newParser();
}

StreamSplitter::~StreamSplitter() = default;

void StreamSplitter::newParser()
{
    parser_ = std::make_unique<CaptureParser>(scratch_);
    parser_->recordEnded = [this](const CaptureParser::RecordSpan& span) { takeRecord(span); };
    held_.clear();
    heldStart_ = 0;
    recordsEnd_ = 0;
}

void StreamSplitter::reset()
{
    newParser();
    skipping_ = false;
}

void StreamSplitter::feed(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (skipping_) {
            const std::size_t end = bytes.find(kFend);
            if (end == std::string_view::npos)
                return;
            bytes.remove_prefix(end + 1);
            skipping_ = false;
            continue;
        }
        // No more than the record begun may take before it passes the limit: so a record is
        // dropped at the same byte whatever sizes the bytes came in.
        const std::string_view piece = bytes.substr(0, kMaxRecordSize + 1 - held_.size());
        bytes.remove_prefix(piece.size());
        held_.append(piece);
        parser_->feed(piece);
        held_.erase(0, static_cast<std::size_t>(recordsEnd_ - heldStart_));
        heldStart_ = recordsEnd_;
        // What the parser filed only served to find the records' ends.
        scratch_.escapedFrames.clear();
        scratch_.timeRecords.clear();
        scratch_.timeRecordOfFrame.clear();
        if (held_.size() > kMaxRecordSize)
            dropHeldRecord();
    }
}

void StreamSplitter::takeRecord(const CaptureParser::RecordSpan& span)
{
    const std::size_t start = static_cast<std::size_t>(span.start - heldStart_);
    const std::size_t size = static_cast<std::size_t>(span.end - span.start);
    if (size > kMaxRecordSize) {
        if (recordDropped)
            recordDropped();
    } else if (record) {
        record(std::string_view(held_).substr(start, size));
    }
    // Records follow one another: everything before this one's end is done with. The held
    // bytes are cut once the parser has gone through the whole chunk, not once per record.
    recordsEnd_ = span.end;
}

void StreamSplitter::dropHeldRecord()
{
    if (recordDropped)
        recordDropped();
    newParser();
    skipping_ = true;
}

} // namespace orvex
