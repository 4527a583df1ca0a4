#pragma once

#include "decode/capture_data.h"
#include "decode/capture_parser.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvex {

// Returns the reception-time record a logger writes before a frame: 0xC0, command 0x09, the
// eight time bytes (0x00, 0x00, then the milliseconds since 1970 UTC as six big-endian bytes)
// KISS-escaped like any record's data, and 0xC0. Escaped, the record cannot be cut short by a
// 0xC0 among the time bytes, and the reader takes it back as the same eight bytes.
std::string ReceptionTimeRecord(std::uint64_t millisecondsSince1970);

// Grows a capture while it is received, record by record, and hands over what a log of it must
// hold, so that the log read back gives the same frames and reception times as were shown.
//
// From a modem: a frame gets a reception-time record of the moment it arrived, logged and filed
// right before it, unless the source sent a reception-time record (command 0x09) of its own
// right before the frame: that one is kept as received and stands for the frame's time.
// Every record is logged whole, with its command byte and data bytes as received; the opening
// byte is written as 0xC0.
class LiveCapture
{
public:
    // Empties the capture's lists and counters; the capture then grows only through this object.
    explicit LiveCapture(CaptureData& data);

    // Takes one record received whole from a modem (as StreamSplitter gives it) at the given
    // time. Returns how many satellite frames the capture gained.
    std::size_t addReceivedRecord(std::string_view record, std::uint64_t receivedMilliseconds);
    // The same in two steps, for the many records of one burst of bytes: queue the records,
    // then log and file them all at once. takeQueued returns how many satellite frames the
    // capture gained.
    void queueReceivedRecord(std::string_view record, std::uint64_t receivedMilliseconds);
    std::size_t takeQueued();
    // A new connection: a reception-time record the last one ended with stands for no frame of
    // the new stream.
    void startNewStream() { sourceTimeLast_ = false; }
    // Takes the next bytes of a capture file that another logger writes; a record they leave
    // unfinished is taken once the bytes that end it come. Returns how many satellite frames the
    // capture gained.
    std::size_t addCaptureBytes(std::string_view bytes);

    // Frames of every station taken so far (reception-time records not counted).
    std::size_t framesReceived() const { return framesReceived_; }

    // Called with the records the capture takes from a modem, whole and in order, its own
    // reception-time records included: what to append to the log. One call may hold several.
    std::function<void(std::string_view records)> logRecord;

private:
    std::size_t takeNewFrames();

    CaptureData& data_;
    CaptureParser parser_;
    // The source's own reception-time record came last: the next frame has its time.
    bool sourceTimeLast_ = false;
    // Records queued and not yet logged and filed.
    std::string queued_;
    std::size_t framesReceived_ = 0;
};

} // namespace orvex
