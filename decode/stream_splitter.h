#pragma once

#include "decode/capture_data.h"
#include "decode/capture_parser.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvex {

// Cuts the bytes a modem's KISS server sends into whole records, fed as they arrive in chunks
// of any size, by the rules a capture file is read with (CaptureParser), so that the records
// logged one after the other load back as they were received.
//
// A stream may send a record that never ends. A record longer than kMaxRecordSize is dropped
// when its next byte comes: the bytes up to and including the next 0xC0 go with it (the
// record's end, for a frame), and the record after that is read as usual. So the splitter never
// holds more than kMaxRecordSize bytes, whatever sizes the bytes come in.
class StreamSplitter
{
public:
    static constexpr std::size_t kMaxRecordSize = 64 * 1024;

    StreamSplitter();
    ~StreamSplitter();
    StreamSplitter(const StreamSplitter&) = delete;
    StreamSplitter& operator=(const StreamSplitter&) = delete;

    // Consumes the next bytes of the stream; calls record for every record they complete.
    void feed(std::string_view bytes);
    // Forgets the record begun: the next byte fed opens a record, as on a new connection.
    void reset();

    // Bytes held of the record begun.
    std::size_t heldBytes() const { return held_.size(); }

    // A complete record, from its opening byte to its closing 0xC0, as received.
    std::function<void(std::string_view record)> record;
    // A record longer than kMaxRecordSize was dropped; called once per record.
    std::function<void()> recordDropped;

private:
    void takeRecord(const CaptureParser::RecordSpan& span);
    void dropHeldRecord();
    void newParser();

    // The parser only finds where records end; what it files here is thrown away.
    CaptureData scratch_;
    std::unique_ptr<CaptureParser> parser_;
    // The stream's bytes from heldStart_ on: the record begun, once a chunk is fed.
    std::string held_;
    std::uint64_t heldStart_ = 0;
    // Where the last complete record ended.
    std::uint64_t recordsEnd_ = 0;
    // After a dropped record: bytes are thrown away up to and including the next 0xC0.
    bool skipping_ = false;
};

} // namespace orvex
