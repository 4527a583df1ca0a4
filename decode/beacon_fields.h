#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace orvex {

// How a beacon field is turned into its display value.
enum class FieldConversion {
    Plain, // as received
    Uptime, // seconds, followed by " s = D d H h M mn S s"
    Temperature, // hundredths of a degree, shown in degrees with two decimals
    Rssi, // raw receiver value n shown as n / 2 - 134 (dBm)
};

// What a beacon field's value is in the telemetry table.
enum class FieldValueType : std::uint8_t {
    Integer, // a whole number through ParseInteger: uptimes (s), counts, states, mV
    Hundredths, // a temperature: the field read as an integer of hundredths of a degree Celsius
    Rssi, // the receiver value n, kept as dBm: n / 2 - 134, truncating as the label does
    Text, // as received, Windows-1252 (call sign, CRC)
};

// One beacon field, described once for DecodeSelectedFrame's label and for the telemetry table.
struct BeaconField
{
    std::string_view column; // CSV/JSON column name, e.g. "battery_mV"
    std::string_view labelBefore; // label text before the value, Windows-1252
    FieldConversion conversion; // how the label shows the value
    std::string_view labelAfter; // label text after the value, Windows-1252 (" mV", " \xB0C")
    FieldValueType type;
    std::string_view unit; // unit for headings and axes, UTF-8: "s", "°C", "mV", "dBm", "512 B", "" for none
    std::size_t line; // the telemetry line the label goes to, from 0
};

// The twelve TRX beacon fields in payload order, on telemetry lines 0 to 11.
std::span<const BeaconField> TrxBeaconFields();
// The fifteen OBC beacon fields after the "OBC," prefix, in payload order, on telemetry lines 0 to 14.
std::span<const BeaconField> ObcBeaconFields();

// The most fields a beacon has: an OBC beacon's.
inline constexpr std::size_t kMostBeaconFields = 15;

// An OBC beacon's payload starts with this prefix; its fields follow it.
inline constexpr std::string_view kObcPrefix = "OBC,";

enum class FrameKind : std::uint8_t { Trx, Obc, Message, NoPayload };

// Returns the fields of a TRX or OBC beacon, none for the other kinds.
std::span<const BeaconField> BeaconFieldsOf(FrameKind kind);

// Returns "trx", "obc", "message" or "no_payload".
std::string_view FrameKindName(FrameKind kind);

// Returns the kind of a frame from its payload (unescaped bytes from 16 on), by DecodeSelectedFrame's rules:
// none for an empty payload, a TRX beacon when the first byte is below 0x40, an OBC beacon when
// it starts with "OBC,", a free-text message otherwise.
FrameKind ClassifyPayload(std::string_view payload);

} // namespace orvex
