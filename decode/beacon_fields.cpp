#include "decode/beacon_fields.h"

namespace orvex {

namespace {

// Label texts are Windows-1252: 0xB0 is the degree sign, 0x92 the right single quote. Units are
// UTF-8, for headings and axes.
constexpr std::string_view kDegrees = " \xB0"
                                      "C";
// The literal is split because a hex escape takes in every hex digit that follows: written in one
// piece, the C would become part of the escape after \xB0.
constexpr std::string_view kCelsius = "\xC2\xB0"
                                      "C";

using C = FieldConversion;
using T = FieldValueType;

// The radio board's beacon: twelve comma-separated fields.
constexpr BeaconField kTrxFields[] = {
    {"uptime_s", " Uptime since start = ", C::Uptime, "", T::Integer, "s", 0},
    {"uptime_total_s", " Uptime total = ", C::Uptime, "", T::Integer, "s", 1},
    {"radio_resets", " Radio DL resets = ", C::Plain, "", T::Integer, "", 2},
    {"mcu_temperature_C", " Radio DL MCU act. temperature = ", C::Temperature, kDegrees, T::Hundredths, kCelsius, 3},
    {"rf_chip_temperature_C", " RF chip act. temperature = ", C::Temperature, kDegrees, T::Hundredths, kCelsius, 4},
    {"pa_temperature_C", " RF power amplifier act. temperature = ", C::Temperature, kDegrees, T::Hundredths, kCelsius,
        5},
    {"digipeated_count", " Digipeater forwarded message count = ", C::Plain, "", T::Integer, "", 6},
    {"last_digipeated_callsign", " Last digipeater user sender\x92s callsign  = ", C::Plain, "", T::Text, "", 7},
    {"rx_packets", " RX data packets  = ", C::Plain, "", T::Integer, "", 8},
    {"tx_packets", " TX data packets  = ", C::Plain, "", T::Integer, "", 9},
    {"rssi_dBm", " Actual RSSI = ", C::Rssi, " dBm", T::Rssi, "dBm", 10},
    {"carrier_rssi_dBm", " Value of RSSI when carrier detected = ", C::Rssi, " dBm", T::Rssi, "dBm", 11},
};

// The on-board computer's beacon: "OBC," then fifteen comma-separated fields.
constexpr BeaconField kObcFields[] = {
    {"obc_resets", " OBC reset nunber = ", C::Plain, "", T::Integer, "", 0},
    {"obc_uptime_s", " Current uptime since last reset = ", C::Uptime, "", T::Integer, "s", 1},
    {"battery_mV", " Measured battery voltage = ", C::Plain, " mV", T::Integer, "mV", 2},
    {"obc_temperature_C", " OBC temperature = ", C::Temperature, kDegrees, T::Hundredths, kCelsius, 3},
    {"panel_z_minus_temperature_C", " Solar panel Z- temperature = ", C::Temperature, kDegrees, T::Hundredths, kCelsius,
        4},
    {"panel_x_plus_temperature_C", " Solar panel X+ temperature = ", C::Temperature, kDegrees, T::Hundredths, kCelsius,
        5},
    {"panel_y_plus_temperature_C", " Solar panel Y+ temperature = ", C::Temperature, kDegrees, T::Hundredths, kCelsius,
        6},
    {"panel_y_minus_temperature_C", " Solar panel Y- temperature = ", C::Temperature, kDegrees, T::Hundredths, kCelsius,
        7},
    {"panel_x_minus_temperature_C", " Solar panel X- temperature = ", C::Temperature, kDegrees, T::Hundredths, kCelsius,
        8},
    {"free_memory_512B", " OBC free memory = ", C::Plain, " [512B]", T::Integer, "512 B", 9},
    {"payload_state", " Payload state = ", C::Plain, "", T::Integer, "", 10},
    {"payload_program", " Payload program number = ", C::Plain, "", T::Integer, "", 11},
    {"payload_hardware_state", " Payload hardware state = ", C::Plain, "", T::Integer, "", 12},
    {"psu_uptime_s", " Uptime of Power Supply Unit = ", C::Uptime, "", T::Integer, "s", 13},
    {"crc", " CRC code = ", C::Plain, "", T::Text, "", 14},
};

// Payload bytes from 0x40 up (every letter among them) start a free-text message.
constexpr unsigned kFirstTextClass = 4;

} // namespace

// Slots start at 7 here and in the OBC table alike, so a slot number identifies a field only
// together with the frame kind.
std::span<const BeaconField> TrxBeaconFields()
{
    return kTrxFields;
}

// The span's size follows the table, but kMostBeaconFields is a separate constant and must be
// raised along with it if this table outgrows 15 rows. The rows begin after kObcPrefix: in
// "OBC,12,3600" the first row is 12.
std::span<const BeaconField> ObcBeaconFields()
{
    return kObcFields;
}

std::span<const BeaconField> BeaconFieldsOf(FrameKind kind)
{
    if (kind == FrameKind::Trx)
        return kTrxFields;
    if (kind == FrameKind::Obc)
        return kObcFields;
    // An empty span lets callers loop over the fields of any kind without a special case.
    return {};
}

std::string_view FrameKindName(FrameKind kind)
{
    switch (kind) {
    case FrameKind::Trx:
        return "trx";
    case FrameKind::Obc:
        return "obc";
    case FrameKind::Message:
        return "message";
    // Leaves the switch for the shared return below, which also gives a value outside the
    // enumerators a name.
    case FrameKind::NoPayload:
        break;
    }
    return "no_payload";
}

FrameKind ClassifyPayload(std::string_view payload)
{
    // Has to come first, since payload[0] must not be read from an empty view.
    if (payload.empty())
        return FrameKind::NoPayload;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would
    // put them below the limit. '7' (0x37) gives 3 and means TRX; 'O' (0x4F) gives 4 and goes on
    // to the prefix test.
    if (static_cast<unsigned char>(payload[0]) >> 4 < kFirstTextClass)
        return FrameKind::Trx;
    // The comma counts: "OBC" without it is a message.
    return payload.starts_with(kObcPrefix) ? FrameKind::Obc : FrameKind::Message;
}

} // namespace orvex
