#pragma once

#include "decode/beacon_fields.h"
#include "decode/beacon_row_reader.h"
#include "decode/reception_time.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace orvex {

// One beacon field's value in a row, as the telemetry table's column holds it.
struct FieldCell
{
    // False when the payload lacks the field, or a number field is not a number.
    bool has = false;
    // An Integer field's value, an Rssi field's dBm, a Hundredths field's hundredths of a degree.
    std::int64_t number = 0;
    // A Text field's text as received (Windows-1252).
    std::string_view text;
};

// One frame's row, as the CSV and JSON Lines writers take it: from a telemetry table, or from a
// frame as a scan hands it over.
struct TelemetryRow
{
    std::size_t frame = 0; // 1-based, as in the selector
    FrameKind kind = FrameKind::NoPayload;
    std::int64_t timeMs = kUnknownTime;
    std::string_view timeText; // a text-form reception time, Windows-1252
    std::string_view payload; // the unescaped bytes from 16 on: a message's text
    std::string_view decoded; // the whole unescaped frame
    std::span<const FieldCell> cells; // one per field of a TRX or OBC beacon, empty otherwise
};

// Reads the fields of one beacon payload at a time into cells, by the same rules as the
// telemetry table reads its rows.
class BeaconCells
{
public:
    BeaconCells();
    // The targets point into the object itself.
    BeaconCells(const BeaconCells&) = delete;
    BeaconCells& operator=(const BeaconCells&) = delete;

    // Returns the cells of a payload of the kind: the TRX or OBC fields, none for other kinds.
    // Valid until the next call and while payload is.
    std::span<const FieldCell> read(FrameKind kind, std::string_view payload);

private:
    static constexpr std::size_t kMostFields = kMostBeaconFields;

    std::array<std::int32_t, kMostFields> numbers_{};
    std::array<std::uint32_t, kMostFields> lengths_{};
    std::array<ColumnPart, kMostFields> parts_;
    std::array<FieldCell, kMostFields> cells_;
    std::vector<FieldTarget> trxTargets_;
    std::vector<FieldTarget> obcTargets_;
};

} // namespace orvex
