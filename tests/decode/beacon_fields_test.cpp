/*
 * Pins the two tables of beacon fields and the rules that sort payloads into kinds. Column names
 * are compared in order, each field's conversion is checked against its type and unit, and
 * ClassifyPayload is tried on payloads at the edges of its rules.
 */
#include "decode/beacon_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvex {
namespace {

// Collects views, not copies, so the result is good only while the text behind field.column lives.
std::vector<std::string_view> ColumnNames(std::span<const BeaconField> fields)
{
    std::vector<std::string_view> names;
    for (const BeaconField& field : fields)
        names.push_back(field.column);
    return names;
}

TEST(BeaconFields, NameTheColumnsScriptsRelyOn)
{
    // Comparing whole vectors also fixes the order and the number of columns, so an added, moved
    // or renamed field fails here.
    EXPECT_EQ(ColumnNames(TrxBeaconFields()),
        (std::vector<std::string_view>{"uptime_s", "uptime_total_s", "radio_resets", "mcu_temperature_C",
            "rf_chip_temperature_C", "pa_temperature_C", "digipeated_count", "last_digipeated_callsign", "rx_packets",
            "tx_packets", "rssi_dBm", "carrier_rssi_dBm"}));
    EXPECT_EQ(ColumnNames(ObcBeaconFields()),
        (std::vector<std::string_view>{"obc_resets", "obc_uptime_s", "battery_mV", "obc_temperature_C",
            "panel_z_minus_temperature_C", "panel_x_plus_temperature_C", "panel_y_plus_temperature_C",
            "panel_y_minus_temperature_C", "panel_x_minus_temperature_C", "free_memory_512B", "payload_state",
            "payload_program", "payload_hardware_state", "psu_uptime_s", "crc"}));
}

TEST(BeaconFields, GoToConsecutiveTelemetryLinesWithUnitsMatchingTheirLabels)
{
    for (const auto fields : {TrxBeaconFields(), ObcBeaconFields()}) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const BeaconField& field = fields[i];
            SCOPED_TRACE(field.column);
            // A field's line is its index in the table, counted from 0 without gaps.
            EXPECT_EQ(field.line, i);
            const bool degrees = field.conversion == FieldConversion::Temperature;
            // Comparing two booleans checks both directions: temperatures are hundredths, and
            // nothing else is. The unit checks below work the same way.
            EXPECT_EQ(degrees, field.type == FieldValueType::Hundredths);
            EXPECT_EQ(degrees,
                field.unit
                    == "\xC2\xB0"
                       "C");
            EXPECT_EQ(field.conversion == FieldConversion::Rssi, field.unit == "dBm");
            EXPECT_EQ(field.conversion == FieldConversion::Uptime, field.unit == "s");
        }
    }
}

TEST(ClassifyPayload, FollowsTheDisplayRules)
{
    // The first byte decides most cases: up to 0x3F is TRX, from 0x40 on a message unless the
    // payload starts with "OBC,". 0xFF has to be compared as unsigned, since as a signed char it
    // would be -1 and pass for TRX.
    const struct
    {
        std::string payload;
        FrameKind kind;
    } cases[] = {
        {"", FrameKind::NoPayload},
        {"1,2,3", FrameKind::Trx},
        {"\x3F", FrameKind::Trx},
        {std::string(1, '\0'), FrameKind::Trx},
        {"OBC,1", FrameKind::Obc},
        {"OBC,", FrameKind::Obc},
        {"OBC:1", FrameKind::Message},
        {"OBC", FrameKind::Message},
        {"obc,1", FrameKind::Message},
        {"\x40", FrameKind::Message},
        {"\xFF", FrameKind::Message},
        {"Hello", FrameKind::Message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(ClassifyPayload(c.payload), c.kind);
    }
    // The same words appear as kind in the JSON export, so scripts see a change here.
    EXPECT_EQ(FrameKindName(FrameKind::NoPayload), "no_payload");
    EXPECT_EQ(FrameKindName(FrameKind::Message), "message");
}

} // namespace
} // namespace orvex
