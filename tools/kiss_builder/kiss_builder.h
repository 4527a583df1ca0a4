#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::kiss {

// The satellite's call sign; its first five characters are what the decoder looks for.
inline constexpr std::string_view kSatelliteCall = "QZ5XVR";

// Returns a 7-byte AX.25 address field: the call sign padded with blanks to six characters,
// every character shifted left by one bit, then the SSID byte (with the end-of-address bit
// when last is true).
std::string Address(std::string_view callsign, int ssid = 0, bool last = false);

// Returns an AX.25 UI frame: destination, source, control 0x03, protocol 0xF0, the payload.
std::string UiFrame(std::string_view destination, std::string_view source, std::string_view payload);

// Returns the satellite's UI frame to "CQ" with the payload, unescaped.
std::string SatelliteFrame(std::string_view payload);
// Returns that frame as a KISS data record.
std::string SatelliteRecord(std::string_view payload);

// A TRX beacon's payload with a value in every field: uptimes, counters, three temperatures
// (one negative, one below a degree), a call sign and two RSSI values.
inline constexpr std::string_view kSampleTrx = "90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3";

// Returns the bytes with 0xC0 written as 0xDB 0xDC and 0xDB as 0xDB 0xDD.
std::string Escape(std::string_view bytes);

// Returns a KISS data record: 0xC0, command 0x00, the escaped frame, 0xC0.
std::string FrameRecord(std::string_view frame);

// Returns the eight bytes of a binary reception time: milliseconds since 1970, big-endian.
std::string TimeBytes(std::uint64_t milliseconds);

// Returns a reception-time record (command 0x09) with its eight time bytes written raw, as
// the capture loggers write them.
std::string RawTimeRecord(std::uint64_t milliseconds);

// Returns a reception-time record whose eight time bytes are KISS-escaped.
std::string EscapedTimeRecord(std::uint64_t milliseconds);

// Returns a reception-time record holding a text time stamp such as
// "2026-12-14 05:10:34.123 UTC", written raw.
std::string TextTimeRecord(std::string_view text);

// Returns a record with any command byte and data written as given, unescaped.
std::string RawRecord(char command, std::string_view data);

} // namespace orvex::kiss
