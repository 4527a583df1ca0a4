#pragma once

#include "decode/beacon_fields.h"
#include "decode/huge_page_allocator.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// What a number field holds where it has no value. A field that really is -2147483648 is listed
// among its column's odd rows.
inline constexpr std::int32_t kNoNumber = std::numeric_limits<std::int32_t>::min();

// What reading rows gathers for one column beside what it writes in place: the texts, back to
// back, and the rows with the has() rule turned round (a number field's real -2147483648, a text
// field that is missing). A thread fills its own, joined to the column in row order afterwards.
struct ColumnPart
{
    LargeVector<char> texts;
    std::vector<std::uint32_t> oddRows;
};

// Where the values of one beacon field go.
struct FieldTarget
{
    FieldValueType type;
    std::int32_t* numbers; // one per row, for number fields
    std::uint32_t* lengths; // one per row, for text fields: the length of its text
    ColumnPart* part;
};

// Reads the beacon fields of one payload into row of the targets, as DecodeSelectedFrame splits them: comma
// fields after skip bytes, the last field taking the rest of the payload; the fields after the
// payload's end are missing. Numbers as ParseInteger reads them, RSSI values turned into dBm.
void ReadBeaconRow(std::string_view payload, std::size_t skip, std::size_t row, std::span<const FieldTarget> targets);

} // namespace orvex
