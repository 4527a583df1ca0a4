/*
 * Puts typed text into the form a call sign is kept in and finds the first thing wrong with it.
 * CheckCallSign normalises before it judges, so blanks around the text and small letters are no
 * faults; CallSignFaultText then words the fault from the CallSignCheck alone.
 */
#include "station/call_sign.h"

namespace orvex::station {

namespace {

// Unlike std::isspace this does not depend on the locale, and it may be given a negative char.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsAllowed(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-';
}

// The bytes of the UTF-8 character that starts at 'at'.
std::string CharacterAt(const std::string& text, std::size_t at)
{
    // The byte at 'at' is taken as it is, then the continuation bytes (10xxxxxx) after it: for "É"
    // (C3 89) both.
    std::size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return text.substr(at, end - at);
}

} // namespace

std::string NormalCallSign(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    std::string callSign(text.substr(first, last - first));
    for (char& c : callSign) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return callSign;
}

CallSignCheck CheckCallSign(std::string_view text)
{
    CallSignCheck check;
    check.callSign = NormalCallSign(text);
    const std::string& callSign = check.callSign;
    if (callSign.empty()) {
        check.fault = CallSignFault::Empty;
        return check;
    }
    // The leftmost fault wins: "A B;" is a Blank, "A;B C" a Character with ';'.
    for (std::size_t i = 0; i < callSign.size(); ++i) {
        if (IsBlank(callSign[i])) {
            check.fault = CallSignFault::Blank;
            return check;
        }
        if (!IsAllowed(callSign[i])) {
            check.fault = CallSignFault::Character;
            check.character = CharacterAt(callSign, i);
            return check;
        }
    }
    // Letters, digits, '/' and '-' only: a byte is a character.
    if (callSign.size() > kLongestCallSign)
        check.fault = CallSignFault::TooLong;
    return check;
}

std::string CallSignFaultText(const CallSignCheck& check)
{
    switch (check.fault) {
    case CallSignFault::None:
        return {};
    case CallSignFault::Empty:
        return "is empty";
    case CallSignFault::Blank:
        return "holds a blank: a call sign is one word";
    case CallSignFault::Character:
        return "holds '" + check.character + "': a call sign is letters, digits, '/' and '-'";
    case CallSignFault::TooLong:
        return "is " + std::to_string(check.callSign.size()) + " characters long; at most "
            + std::to_string(kLongestCallSign) + " are taken";
    }
    // For a value outside the enumeration; the cases above return for each named one.
    return {};
}

} // namespace orvex::station
