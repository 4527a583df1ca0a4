#pragma once

#include "decode/beacon_fields.h" // FieldValueType

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvex {

// Takes the output built so far once it has grown to a piece worth writing, also in the middle of
// a long cell: it may write the text away and clear it, so that a frame as long as the capture
// never stands whole in memory as text. Without one everything stays in the string.
using OutputDrain = std::function<void(std::string&)>;

// Output size from which a drain is handed the output.
inline constexpr std::size_t kDrainBytes = std::size_t{1} << 20;
// Long texts are converted this many bytes at a time, the drain given a chance after each.
inline constexpr std::size_t kSliceBytes = std::size_t{64} << 10;

inline void DrainWhenFull(std::string& out, const OutputDrain& drain)
{
    if (drain && out.size() >= kDrainBytes)
        drain(out);
}

// Appends a whole number in decimal, '-' before a negative one, whatever the locale.
void AppendDecimal(std::int64_t value, std::string& out);

// Appends hundredths with exactly two decimals and a '.' whatever the locale: 2350 "23.50",
// -512 "-5.12", 5 "0.05", -5 "-0.05".
void AppendHundredths(std::int64_t hundredths, std::string& out);

// Appends the value of a number field as CSV and JSON write it (an Integer or Rssi field in
// decimal, a Hundredths field with two decimals) and returns true; returns false, appending
// nothing, for a Text field.
bool AppendNumberValue(FieldValueType type, std::int64_t number, std::string& out);

// Appends ISO 8601 UTC with milliseconds: "2022-04-23T12:34:58.258Z". For times from year 0
// on; years past 9999 get their fifth digit.
void AppendIsoTime(std::int64_t milliseconds, std::string& out);

// Appends text that should be UTF-8 (a path given on the command line): valid sequences as they
// are, every byte that is not part of one as U+FFFD, so the output stays UTF-8.
void AppendAsValidUtf8(std::string_view text, std::string& out);

} // namespace orvex
