/*
 * Checks the CSV text written for one kind of telemetry frame: column names, unit conversion,
 * quoting, UTF-8 output, writing in pieces and independence from the locale. Captures are built in
 * memory as records, and the fixture's csv() loads them, builds a TelemetryTable and appends the
 * rows under the header. The loaded capture stays in the fixture after csv() returns, because rows
 * are written from the capture data and the table together, so a test can go on with further calls
 * on the same capture.
 */
#include "decode/telemetry_table.h"
#include "tests/decode/load_capture.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace orvex {
namespace {

constexpr std::uint64_t kTime = 1650717298258; // 2022-04-23T12:34:58.258Z

// The time record has to stand before the frame it dates.
std::string TimedFrame(std::string_view payload)
{
    return kiss::RawTimeRecord(kTime) + kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, payload));
}

// With no time record in front, the time_utc cell of the row stays empty.
std::string UntimedFrame(std::string_view payload)
{
    return kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, payload));
}

class TelemetryCsv : public testing::Test
{
protected:
    // A non-null capture adds the capture column to both the header and the rows; the two calls
    // must agree on it, or the cells shift against their names.
    std::string csv(const std::string& bytes, FrameKind kind, const std::string* capture = nullptr)
    {
        test::Load(bytes, capture_);
        const TelemetryTable table(capture_.data);
        std::string out = CsvHeader(kind, capture != nullptr);
        AppendCsvRows(capture_.data, table, kind, capture, out);
        return out;
    }

    test::LoadedCapture capture_;
};

TEST(CsvHeader, NamesEveryColumnOfAKind)
{
    EXPECT_EQ(CsvHeader(FrameKind::Trx, false),
        "frame,time_utc,uptime_s,uptime_total_s,radio_resets,mcu_temperature_C,rf_chip_temperature_C,"
        "pa_temperature_C,digipeated_count,last_digipeated_callsign,rx_packets,tx_packets,rssi_dBm,"
        "carrier_rssi_dBm\n");
    EXPECT_EQ(CsvHeader(FrameKind::Obc, false),
        "frame,time_utc,obc_resets,obc_uptime_s,battery_mV,obc_temperature_C,panel_z_minus_temperature_C,"
        "panel_x_plus_temperature_C,panel_y_plus_temperature_C,panel_y_minus_temperature_C,"
        "panel_x_minus_temperature_C,free_memory_512B,payload_state,payload_program,payload_hardware_state,"
        "psu_uptime_s,crc\n");
    EXPECT_EQ(CsvHeader(FrameKind::Message, false), "frame,time_utc,text\n");
    EXPECT_EQ(CsvHeader(FrameKind::Message, true), "capture,frame,time_utc,text\n");
}

// Frame numbers count all kinds, so the message "Hi" is frame 2 and the second row starts with 3.
// Temperatures are hundredths, -5 giving -0.05 with its sign kept. RSSI is value / 2 - 134 in
// integer division: 100 gives -84 and -3 gives -1 - 134 = -135. The fields x and abc, the empty
// call sign and the missing twelfth field become empty cells.
TEST_F(TelemetryCsv, WritesValuesWithTheirUnitsConverted)
{
    EXPECT_EQ(csv(TimedFrame("90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3") + TimedFrame("Hi")
                      + UntimedFrame("1,2,3,-5,-50,x,7,,9,10,abc"),
                  FrameKind::Trx),
        CsvHeader(FrameKind::Trx, false)
            + "1,2022-04-23T12:34:58.258Z,90061,59,3,23.50,-5.12,0.05,7,QB2ABC,10,11,-84,-135\n"
              "3,,1,2,3,-0.05,-0.50,,7,,9,10,,\n");
}

// The odd text sits in the last OBC field, which takes the rest of the payload, commas included. A
// comma, quote, CR or LF puts the cell in quotes, with inner quotes doubled. Bytes are taken as
// Windows-1252, so 0x80 becomes the three UTF-8 bytes of the euro sign.
TEST_F(TelemetryCsv, QuotesCellsAndConvertsTextToUtf8)
{
    const std::string obc = "OBC,1,2,3,4,5,6,7,8,9,10,11,12,13,14,";
    EXPECT_EQ(csv(TimedFrame(obc + "C7DC") + TimedFrame(obc + "a,b") + TimedFrame(obc + "say \"hi\"")
                      + TimedFrame(obc + "cr\rlf\n") + TimedFrame(obc + "\xB0\x92\x80"),
                  FrameKind::Obc)
                  .substr(CsvHeader(FrameKind::Obc, false).size()),
        "1,2022-04-23T12:34:58.258Z,1,2,3,0.04,0.05,0.06,0.07,0.08,0.09,10,11,12,13,14,C7DC\n"
        "2,2022-04-23T12:34:58.258Z,1,2,3,0.04,0.05,0.06,0.07,0.08,0.09,10,11,12,13,14,\"a,b\"\n"
        "3,2022-04-23T12:34:58.258Z,1,2,3,0.04,0.05,0.06,0.07,0.08,0.09,10,11,12,13,14,\"say \"\"hi\"\"\"\n"
        "4,2022-04-23T12:34:58.258Z,1,2,3,0.04,0.05,0.06,0.07,0.08,0.09,10,11,12,13,14,\"cr\rlf\n\"\n"
        "5,2022-04-23T12:34:58.258Z,1,2,3,0.04,0.05,0.06,0.07,0.08,0.09,10,11,12,13,14,"
        "\xC2\xB0\xE2\x80\x99\xE2\x82\xAC\n");
}

// Frame 2 has its time as text, which the CSV leaves empty. The beacon 1,2 leaves a gap at number
// 3, while OBC:1 has no comma after OBC and so counts as a message.
TEST_F(TelemetryCsv, WritesMessagesWholeAndLeavesTextTimesOut)
{
    const std::string bytes = TimedFrame("Hello, \"ORVEX\"\r\n73") + kiss::TextTimeRecord("2026-12-14 05:10:34.123 UTC")
        + UntimedFrame("Caf\xE9") + TimedFrame("1,2") + TimedFrame("OBC:1");
    EXPECT_EQ(csv(bytes, FrameKind::Message),
        "frame,time_utc,text\n"
        "1,2022-04-23T12:34:58.258Z,\"Hello, \"\"ORVEX\"\"\r\n73\"\n"
        "2,,Caf\xC3\xA9\n"
        "4,2022-04-23T12:34:58.258Z,OBC:1\n");
}

TEST_F(TelemetryCsv, PutsTheCaptureFirstQuotedWhenItNeedsIt)
{
    const std::string plain = "passes/2026-12-13.kss";
    const std::string odd = "a,b \"c\".kss";
    EXPECT_EQ(csv(TimedFrame("Hi"), FrameKind::Message, &plain),
        "capture,frame,time_utc,text\npasses/2026-12-13.kss,1,2022-04-23T12:34:58.258Z,Hi\n");
    EXPECT_EQ(csv(TimedFrame("Hi"), FrameKind::Message, &odd),
        "capture,frame,time_utc,text\n\"a,b \"\"c\"\".kss\",1,2022-04-23T12:34:58.258Z,Hi\n");
}

TEST_F(TelemetryCsv, PiecesMakeTheWhole)
{
    std::string bytes;
    for (int i = 0; i < 10; ++i)
        bytes += TimedFrame(std::to_string(i) + ",2,3,4,5,6,7,C,9,10,11,12");
    // This call also loads capture_, so it must run before the table below is built.
    const std::string whole = csv(bytes, FrameKind::Trx);
    const TelemetryTable table(capture_.data);
    std::string pieces = CsvHeader(FrameKind::Trx, false);
    // Row ranges are half open: 0 to 3, 3 to 6, 6 to 9 and, cut by std::min, 9 to 10.
    for (std::size_t row = 0; row < 10; row += 3)
        AppendCsvRows(capture_.data, table, FrameKind::Trx, nullptr, row, std::min<std::size_t>(row + 3, 10), pieces);
    EXPECT_EQ(pieces, whole);
}

TEST_F(TelemetryCsv, KeepsThePointInALocaleWithADecimalComma)
{
    // Copied, because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    const std::string out = csv(TimedFrame("1000,2,3,-2350,5,6,7,C,9,10,11,12"), FrameKind::Trx);
    // The locale belongs to the whole process, so it is put back before the check and later tests
    // do not inherit it.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_NE(out.find(",1000,2,3,-23.50,0.05,0.06,7,C,9,10,-129,-128\n"), std::string::npos) << out;
}

} // namespace
} // namespace orvex
