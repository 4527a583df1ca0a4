#pragma once

#include "decode/beacon_fields.h"
#include "decode/capture_data.h"
#include "decode/display_slots.h"

#include <string>
#include <string_view>

namespace orvex {

// Returns one telemetry line: the text before the value, the converted field and the text after
// it. An uptime or RSSI field that is not an integer shows as received with " (not a number)".
std::string FormatField(
    std::string_view before, FieldConversion conversion, std::string_view field, std::string_view after);

// Decodes the selected frame (data.selectedFrame, 1-based) into the display slots: its reception
// time, the heading that names the payload's class and the telemetry lines. The
// payload is the unescaped frame from byte 16 on; its first byte tells the class: below 0x40 a
// TRX beacon, "OBC," an OBC beacon, anything else a test message. Slots that the frame does not
// fill are hidden and emptied, so no text of another frame shows. Throws CaptureChanged, with the
// slots as they were, when an opened file no longer holds the frame as it did.
void DecodeSelectedFrame(const CaptureData& data, DisplaySlots& slots);

// Does what DecodeSelectedFrame does for a frame already read (a thread of its own reads with a FrameReader).
void DecodeFrame(const FrameBytes& frame, DisplaySlots& slots);

} // namespace orvex
