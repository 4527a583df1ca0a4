#include "decode/beacon_row_reader.h"

#include "decode/integer_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

namespace orvex {

namespace {

const char* FindComma(const char* at, const char* end)
{
    while (at != end && *at != ',')
        ++at;
    return at;
}

constexpr std::uint64_t kEachByte = 0x0101010101010101;

// Returns how many of the eight bytes of chunk, first byte in memory first, are decimal digits
// before the first that is not. A byte is a digit when its high nibble is 3, and still is once 6
// is added; a carry out of a byte of 0xFA or more can only spoil the bytes after that non-digit.
unsigned LeadingDigits(std::uint64_t chunk)
{
    constexpr std::uint64_t kHighNibbles = 0xF0 * kEachByte;
    const std::uint64_t notDigit = ((chunk & kHighNibbles) ^ (0x30 * kEachByte))
        | (((chunk + 6 * kEachByte) & kHighNibbles) ^ (0x30 * kEachByte));
    return notDigit == 0 ? 8 : static_cast<unsigned>(std::countr_zero(notDigit)) / 8;
}

// Returns the value of the first count (1 to 8) digits of chunk, put behind leading zeros and
// added up pairwise in three multiplications.
std::uint32_t DigitsValue(std::uint64_t chunk, unsigned count)
{
    std::uint64_t value = (chunk & (0x0F * kEachByte)) << (8 * (8 - count));
    value = (value * 2561) >> 8;
    value = ((value & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    return static_cast<std::uint32_t>(((value & 0x0000FFFF0000FFFF) * 42949672960001) >> 32);
}

// Reads the digits of a short decimal field eight bytes at a time; returns where the field ends,
// or nullptr when it is not one of up to seven digits followed by a comma.
const char* ReadShortNumber(const char* digits, const char* end, std::int32_t& magnitude)
{
    if constexpr (std::endian::native != std::endian::little)
        return nullptr;
    if (end - digits < 8)
        return nullptr;
    std::uint64_t chunk;
    std::memcpy(&chunk, digits, sizeof chunk);
    const unsigned count = LeadingDigits(chunk);
    if (count == 0 || count == 8 || digits[count] != ',')
        return nullptr;
    magnitude = static_cast<std::int32_t>(DigitsValue(chunk, count));
    return digits + count;
}

// Reads a number field that starts at field and ends at the next comma, or at end for the last
// field; returns where it ends. Almost every field is a short decimal number: it is read in the
// same pass that looks for the comma, the table being built over millions of fields, and every
// other form is left to ParseInteger.
const char* ReadNumber(const char* field, const char* end, bool last, std::optional<std::int32_t>& value)
{
    const char* at = field;
    const bool negative = at != end && *at == '-';
    if (negative)
        ++at;
    const char* const digits = at;
    std::int32_t magnitude = 0;
    if (!last) {
        if (const char* const fieldEnd = ReadShortNumber(digits, end, magnitude)) {
            value = negative ? -magnitude : magnitude;
            return fieldEnd;
        }
    }
    // Nine digits cannot overflow.
    while (at != end && at - digits < 9) {
        const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
        if (digit > 9)
            break;
        magnitude = magnitude * 10 + static_cast<std::int32_t>(digit);
        ++at;
    }
    const bool ended = at == end || (!last && *at == ',');
    if (ended && at != digits) {
        value = negative ? -magnitude : magnitude;
        return at;
    }
    const char* const fieldEnd = last ? end : FindComma(at, end);
    value = ParseInteger(std::string_view(field, static_cast<std::size_t>(fieldEnd - field)));
    return fieldEnd;
}

void StoreNumber(const FieldTarget& target, std::size_t row, std::optional<std::int32_t> value)
{
    if (!value) {
        target.numbers[row] = kNoNumber;
        return;
    }
    // n / 2 - 134 stays far inside 32 bits for every 32-bit n.
    const std::int32_t number = target.type == FieldValueType::Rssi ? *value / 2 - 134 : *value;
    target.numbers[row] = number;
    if (number == kNoNumber)
        target.part->oddRows.push_back(static_cast<std::uint32_t>(row));
}

void StoreMissing(const FieldTarget& target, std::size_t row)
{
    if (target.type == FieldValueType::Text) {
        target.lengths[row] = 0;
        target.part->oddRows.push_back(static_cast<std::uint32_t>(row));
    } else {
        target.numbers[row] = kNoNumber;
    }
}

// Reads one payload's fields from at on; returns how many it had.
std::size_t ReadFields(const char* at, const char* end, std::size_t row, std::span<const FieldTarget> targets)
{
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const FieldTarget& target = targets[i];
        const bool last = i + 1 == targets.size();
        const char* fieldEnd = nullptr;
        if (target.type == FieldValueType::Text) {
            fieldEnd = last ? end : FindComma(at, end);
            target.part->texts.insert(target.part->texts.end(), at, fieldEnd);
            target.lengths[row] = static_cast<std::uint32_t>(fieldEnd - at);
        } else {
            std::optional<std::int32_t> value;
            fieldEnd = ReadNumber(at, end, last, value);
            StoreNumber(target, row, value);
        }
        if (fieldEnd == end)
            return i + 1;
        at = fieldEnd + 1;
    }
    return targets.size();
}

} // namespace

void ReadBeaconRow(std::string_view payload, std::size_t skip, std::size_t row, std::span<const FieldTarget> targets)
{
    const char* const end = payload.data() + payload.size();
    const char* const start = payload.data() + std::min(skip, payload.size());
    for (std::size_t i = ReadFields(start, end, row, targets); i < targets.size(); ++i)
        StoreMissing(targets[i], row);
}

} // namespace orvex
