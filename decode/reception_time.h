#pragma once

#include "decode/capture_data.h"
#include "decode/display_slots.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace orvex {

inline constexpr std::string_view kUnknownReceptionTime = " RX date: unknown";

// A reception time in milliseconds that is unknown or only in the text form.
inline constexpr std::int64_t kUnknownTime = std::numeric_limits<std::int64_t>::min();

// Returns the milliseconds since 1970-01-01 00:00:00 UTC of a reception-time record in the
// eight-byte form (bytes 2 to 7, big-endian), or nothing for a record of another form.
std::optional<std::int64_t> ReceptionMilliseconds(std::string_view record);

// Returns a reception-time record in the eight-byte form for the milliseconds since 1970-01-01
// UTC: 0x00, 0x00, then the milliseconds as six big-endian bytes (as the logger writes it, before
// KISS escaping).
std::string ReceptionTimeRecord(std::int64_t millisecondsSince1970);

// Returns the time text of a reception-time record in the text form (its first 27 bytes, whose
// bytes 24 to 26 are "UTC"), or the empty text for a record of another form.
std::string_view ReceptionTimeText(std::string_view record);

// Returns the milliseconds since 1970-01-01 00:00:00 UTC of a reception-time record that starts
// with a text time "YYYY-MM-DD HH:MM:SS.mmm UTC" or "YYYY-MM-DD HH:MM:SS UTC" (what follows it
// does not count), or nothing when it starts with neither or names no real date and time.
std::optional<std::int64_t> TextReceptionMilliseconds(std::string_view record);

// Returns the " RX date: " text of one reception-time record, or nothing when it has neither
// form the logger writes:
//  - eight bytes: bytes 2 to 7 are milliseconds since 1970-01-01 00:00:00 UTC, big-endian,
//    shown in UTC to the second (cut, not rounded) as the C library's locale writes a short
//    date (%x) and a time (%X), the time left out at exactly midnight; the text is UTF-8;
//  - a text of 27 bytes or more whose bytes 24 to 26 are "UTC": its first 27 bytes as they are,
//    Windows-1252 like every other byte of the capture.
std::optional<std::string> FormatReceptionRecord(std::string_view record);

// Returns the reception-time text of the selected frame: its reception-time record (the one right
// before it in the file) formatted, or " RX date: unknown" when it has none or it cannot be read.
// Throws CaptureChanged when an opened file no longer holds the frame as it did.
std::string DecodeReceptionTime(const CaptureData& data);

// Does what DecodeReceptionTime(data) does into slot's text, reusing its storage, and sets the
// slot's encoding: UTF-8 for a time written in the user's locale, Windows-1252 otherwise.
void DecodeReceptionTime(const CaptureData& data, DisplaySlot& slot);

// The same for a frame already read.
void DecodeReceptionTime(const FrameBytes& frame, DisplaySlot& slot);

} // namespace orvex
