/*
 * Builds AX.25 frames and KISS records from the inside out: Address makes the address fields,
 * UiFrame joins them to the payload, FrameRecord escapes the result and RawRecord puts the
 * delimiters round it. Time records go through RawRecord too, with another command byte and with
 * or without escaping. Escaping must come before the delimiters are added, or they would be
 * escaped as well.
 */
#include "tools/kiss_builder/kiss_builder.h"

namespace orvex::kiss {

namespace {

constexpr char kFend = '\xC0';
constexpr char kDataCommand = '\x00';
constexpr char kTimeCommand = '\x09';
constexpr std::size_t kCallsignLength = 6;

} // namespace

std::string Address(std::string_view callsign, int ssid, bool last)
{
    // A longer call sign is cut to six characters; a shorter one is filled up, so "CQ" gets four
    // blanks, each sent as 0x40 after the shift.
    std::string field(callsign.substr(0, kCallsignLength));
    field.resize(kCallsignLength, ' ');
    for (char& c : field)
        c = static_cast<char>(static_cast<unsigned char>(c) << 1);
    // SSID byte: reserved bits set, the SSID in bits 1 to 4, the end-of-address mark in bit 0.
    field.push_back(static_cast<char>(0x60 | ((ssid & 0x0F) << 1) | (last ? 1 : 0)));
    return field;
}

std::string UiFrame(std::string_view destination, std::string_view source, std::string_view payload)
{
    // Only the source ends the address list, so its last byte is 0x61 where the destination's is
    // 0x60.
    std::string frame = Address(destination) + Address(source, 0, true);
    frame += '\x03';
    frame += '\xF0';
    frame += payload;
    return frame;
}

std::string SatelliteFrame(std::string_view payload)
{
    return UiFrame("CQ", kSatelliteCall, payload);
}

std::string SatelliteRecord(std::string_view payload)
{
    return FrameRecord(SatelliteFrame(payload));
}

std::string Escape(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 8);
    for (const char c : bytes) {
        // Each input byte is looked at once, so the 0xDB written for a 0xC0 is not escaped again.
        if (c == '\xC0')
            out += "\xDB\xDC";
        else if (c == '\xDB')
            out += "\xDB\xDD";
        else
            out += c;
    }
    return out;
}

std::string FrameRecord(std::string_view frame)
{
    return RawRecord(kDataCommand, Escape(frame));
}

std::string TimeBytes(std::uint64_t milliseconds)
{
    std::string bytes(8, '\0');
    // Fills from the end, lowest byte first: 0x1234 puts 0x34 in the last place and 0x12 before
    // it.
    for (int i = 7; i >= 0; --i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(milliseconds & 0xFF);
        milliseconds >>= 8;
    }
    return bytes;
}

std::string RawTimeRecord(std::uint64_t milliseconds)
{
    // A time byte of 0xC0 stays as it is here, so the next 0xC0 need not be the record's end.
    return RawRecord(kTimeCommand, TimeBytes(milliseconds));
}

std::string EscapedTimeRecord(std::uint64_t milliseconds)
{
    return RawRecord(kTimeCommand, Escape(TimeBytes(milliseconds)));
}

std::string TextTimeRecord(std::string_view text)
{
    return RawRecord(kTimeCommand, text);
}

std::string RawRecord(char command, std::string_view data)
{
    std::string record;
    // Three more bytes: the command and the two delimiters.
    record.reserve(data.size() + 3);
    record += kFend;
    record += command;
    record += data;
    record += kFend;
    return record;
}

} // namespace orvex::kiss
