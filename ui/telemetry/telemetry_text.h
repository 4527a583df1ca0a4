#pragma once

#include "decode/telemetry_table.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace orvex::ui {

// Returns a field's column heading with its unit: "battery (mV)", "mcu temperature (°C)",
// "radio resets" for a field without a unit.
QString FieldHeading(const BeaconField& field);

// Returns what a table cell shows: the value as the CSV writes it, text converted from
// Windows-1252, empty when the field is missing or not a number.
QString CellText(const TelemetryColumn& column, std::size_t row);

// Returns the number a plot draws for a cell (°C for temperatures), nothing for a missing
// value or a text field.
std::optional<double> CellValue(const TelemetryColumn& column, std::size_t row);

// Returns whether a field can be drawn in the plot: every field but the text ones.
bool IsPlottable(const BeaconField& field);

// Returns a reception time as the CSV writes it ("2022-04-23T12:34:58.258Z"), empty when unknown.
QString IsoTimeText(std::int64_t milliseconds);

// Returns the short name of a frame kind for tabs and legends: "TRX", "OBC", "Messages".
QString KindTitle(FrameKind kind);

} // namespace orvex::ui
