#pragma once

#include "decode/telemetry_table.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// Appends the JSON Lines objects of frames firstFrame to endFrame - 1 (0-based) of a capture, one
// line per frame:
//   {"capture":…,"frame":N,"time_utc":"…Z" or null,["time_text":"…",]"kind":"trx",
//    "fields":{…},"hex":"C0FFEE…"}
// fields holds the kind's columns without frame and time_utc (numbers as numbers, texts as
// strings, null where a field is missing or not a number), a message's "text", nothing for a
// frame without payload. Texts are Windows-1252 converted to UTF-8, control characters escaped;
// capture is the path as given, with bytes that are not UTF-8 replaced. drain, when given, takes
// the output piece by piece (see OutputDrain).
void AppendJsonLines(const CaptureData& data, const TelemetryTable& table, std::string_view capture,
    std::size_t firstFrame, std::size_t endFrame, std::string& out, const OutputDrain& drain = {});

// Writes the JSON Lines objects of one capture's frames, one line per frame, as below.
class JsonLines
{
public:
    // capture: the path as given; bytes that are not UTF-8 are replaced.
    explicit JsonLines(std::string_view capture);

    // Appends the line of one frame. drain, when given, takes the output piece by piece.
    void append(const TelemetryRow& row, std::string& out, const OutputDrain& drain = {}) const;

private:
    std::string captureMember_;
    // The same for every capture, built once.
    const std::vector<std::string>* trxKeys_;
    const std::vector<std::string>* obcKeys_;
};

// Appends a Windows-1252 text as the contents of a JSON string (without its quotes).
void AppendJsonText(std::string_view windows1252, std::string& out);

} // namespace orvex
