#pragma once

#include "decode/capture_data.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvex {

// One complete record of a capture, as CaptureParser reports it.
struct CaptureRecord
{
    // From its opening byte to just past its closing 0xC0, counted from the first byte fed.
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // Command 0x09: a reception-time record.
    bool timeRecord = false;
    // Its data passes the satellite test: a satellite frame (a 0x09 record may be one too).
    bool satellite = false;
    // The data as the reader takes it, valid during the call: a satellite frame's bytes still
    // escaped, a reception-time record's bytes with its blocks and escapes worked out. Empty for
    // other stations' frames, whose bytes are not kept.
    std::string_view line;
};

// Takes the records a CaptureParser finds, in file order.
class RecordSink
{
public:
    virtual ~RecordSink() = default;
    virtual void record(const CaptureRecord& record) = 0;
};

// Splits a capture's bytes into KISS records and reports them to a sink, fed in chunks of any
// size so that a file can be read block by block.
//
// A record is: an opening byte (0xC0 in a well-formed file, not examined), a command byte,
// the data and a closing 0xC0. The byte after a closing 0xC0 always opens the next record,
// so records that share one 0xC0 between them are not supported.
//
// Received frames (any command but 0x09) keep their data escaped. A frame is the satellite's
// when its AX.25 source address starts with the satellite's call-sign prefix, compared in
// the escaped bytes 7 to 11; the bytes of other stations' frames are not kept, so a frame of
// any length costs no memory unless it is the satellite's.
//
// Reception-time records (command 0x09) come in two writings of the same eight bytes:
//  - raw: 0x00 and the seven bytes after it taken whatever their values (a 0xC0 among them
//    does not end the record), then the closing 0xC0;
//  - escaped like any KISS data: the record runs to the first 0xC0 and its escapes are undone.
// A record that starts with 0x00 is raw when its ninth data byte is the closing 0xC0, escaped
// otherwise. Any other 0x09 record (a text time stamp) is read byte by byte, where every 0x00
// again starts a raw block of eight bytes, and a ninth byte other than 0xC0 is dropped.
class CaptureParser
{
public:
    // Reports every record to sink, which must outlive the parser.
    explicit CaptureParser(RecordSink& sink);
    // Files the records into the data's lists, as a capture held in memory: escapedFrames,
    // timeRecords, timeRecordOfFrame and frameCount, cleared first (with unescapedFrames and file).
    explicit CaptureParser(CaptureData& data);
    ~CaptureParser();
    CaptureParser(const CaptureParser&) = delete;
    CaptureParser& operator=(const CaptureParser&) = delete;

    // Consumes the next bytes of the capture.
    void feed(std::string_view bytes);

    // Ends the capture: returns how many bytes at its end belong to no complete record.
    std::uint64_t finish();

    // Called after every complete record with the number of satellite frames so far.
    std::function<void(std::size_t frameCount)> progress;

    // Where a complete record stood among the bytes fed: from its opening byte to just past its
    // closing 0xC0, counted from the first byte fed.
    struct RecordSpan
    {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        bool timeRecord = false;
    };
    // Called after every complete record, before progress. A stream cuts its records out of the
    // bytes it received with it, by the same rules as a file.
    std::function<void(const RecordSpan& span)> recordEnded;

private:
    enum class State {
        Opening,
        Command,
        FrameData,
        TimeFirstByte,
        TimeLeadingBlock,
        TimeEscaped,
        TimeText,
        TimeTextBlock,
        TimeTextAfterBlock,
    };

    // at: the offset of bytes[0] among all the bytes fed.
    std::size_t takeWholeRecord(std::string_view bytes, std::uint64_t at);
    std::size_t feedTimeLeadingBlock(std::string_view bytes, std::uint64_t at);
    void feedFrameData(std::string_view data);
    // end: the offset just past the record's closing 0xC0.
    void endFrameRecord(std::uint64_t end);
    void endTimeRecord(std::string_view line, std::uint64_t end);
    void endRecord(std::string_view line, std::uint64_t end, bool timeRecord, bool satellite);

    // Files into a CaptureData when the parser was made for one.
    std::unique_ptr<RecordSink> lists_;
    RecordSink& sink_;
    State state_ = State::Opening;
    std::uint64_t consumed_ = 0;
    std::uint64_t recordStart_ = 0;
    std::size_t blockLeft_ = 0;
    std::size_t satelliteFrames_ = 0;
    // Bytes of the received frame being read, while it may still be the satellite's.
    std::string frameBytes_;
    bool otherStation_ = false;
    // Bytes of the reception-time record being read.
    std::string timeBytes_;
};

// Returns true when escaped frame bytes carry the satellite's call-sign prefix in their
// AX.25 source address (bytes 7 to 11).
bool IsSatelliteFrame(std::string_view escapedFrame);

// Empties data's frame and time lists, its decoded lines and its frame count, and lets go of
// its file, as before a capture is read into it.
void EmptyCapture(CaptureData& data);

} // namespace orvex
