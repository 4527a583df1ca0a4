#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::station {

// The one rule for a station's call sign, wherever it is typed or read (the command line's
// --station, the Station dialog, the stored settings). Plain C++: orvex-decode's own program
// checks --station without Qt.

// The longest call sign a telemetry server takes.
inline constexpr std::size_t kLongestCallSign = 45;

enum class CallSignFault {
    None,
    Empty, // nothing but blanks
    Blank, // a blank inside: a call sign is one word
    Character, // a character other than letters, digits, '/' and '-'
    TooLong, // more than kLongestCallSign characters
};

struct CallSignCheck
{
    // The call sign as it is kept (UTF-8): without the ASCII blanks around it, its ASCII letters in
    // capitals; other characters stay as they are.
    std::string callSign;
    CallSignFault fault = CallSignFault::None;
    // The character refused, for CallSignFault::Character (UTF-8).
    std::string character;
};

// Reads a call sign (UTF-8): trims its ASCII blanks, puts its ASCII letters in capitals and says
// what keeps it from being used.
CallSignCheck CheckCallSign(std::string_view text);

// The call sign as it is kept (see CallSignCheck::callSign), faulty or not.
std::string NormalCallSign(std::string_view text);

// What is wrong, to follow the call sign's name: "holds a blank: a call sign is one word",
// "holds ';': a call sign is letters, digits, '/' and '-'", "is 46 characters long; at most 45
// are taken", "is empty". Empty for a call sign that can be used.
std::string CallSignFaultText(const CallSignCheck& check);

} // namespace orvex::station
