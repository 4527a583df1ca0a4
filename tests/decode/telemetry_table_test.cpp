/*
 * Checks the table that turns a capture's satellite frames into typed columns, one table for each
 * kind of frame. Most tests build payloads, wrap them as KISS records, load them through the
 * fixture and compare the rows with expected cells. A cell is a number, a text or nothing, so a
 * missing field can be told from an empty or zero one. Later tests work out the expected cells
 * separately, use a capture of 80000 frames, and compare tables grown by Extend or joined by
 * Append with one built in a single step.
 */
#include "decode/integer_text.h"
#include "decode/telemetry.h"
#include "decode/telemetry_table.h"
#include "tests/decode/load_capture.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvex {
namespace {

constexpr std::uint64_t kTime = 1797154867258; // 2026-12-13T09:41:07.258Z

// Gives a whole framed record, unlike kiss::SatelliteFrame, whose result still has to go through
// FrameRecord.
std::string SatelliteFrame(std::string_view payload)
{
    return kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, payload));
}

// The time record must stand directly before its frame, as a frame takes its time from the record
// in front of it.
std::string TimedFrame(std::string_view payload, std::uint64_t milliseconds = kTime)
{
    return kiss::RawTimeRecord(milliseconds) + SatelliteFrame(payload);
}

// A cell as the table holds it: no value, a number or a text.
using Cell = std::variant<std::monostate, std::int64_t, std::string>;

// Asks has first, so that a missing cell is never read as a number or a text. Text is copied, so
// the cell does not depend on the table afterwards.
Cell CellOf(const TelemetryColumn& column, std::size_t row)
{
    if (!column.has(row))
        return {};
    if (column.field().type == FieldValueType::Text)
        return std::string(column.text(row));
    return column.number(row);
}

// Cells come in column order, which is the order of the fields in the beacon.
std::vector<Cell> RowOf(const KindTable& table, std::size_t row)
{
    std::vector<Cell> cells;
    for (const TelemetryColumn& column : table.columns)
        cells.push_back(CellOf(column, row));
    return cells;
}

// Expects table to hold what expected holds: every frame of the same kind, in the same row with
// the same frame number and time, and every cell of its row.
void ExpectSameTable(const TelemetryTable& table, const TelemetryTable& expected)
{
    ASSERT_EQ(table.frameCount(), expected.frameCount());
    for (std::size_t i = 0; i < expected.frameCount(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(table.kind(i), expected.kind(i));
        ASSERT_EQ(table.row(i), expected.row(i));
        ASSERT_EQ(table.timeMs(i), expected.timeMs(i));
        // Frames are looked up by index from 0, but the frame numbers a kind's table stores start
        // at 1, hence i + 1.
        const KindTable& rows = table.table(table.kind(i));
        EXPECT_EQ(rows.frames[table.row(i)], i + 1);
        EXPECT_EQ(RowOf(rows, table.row(i)), RowOf(expected.table(expected.kind(i)), expected.row(i)));
    }
}

using N = std::int64_t;
using S = std::string;
// A default variant holds its first alternative, monostate, which stands for a cell without a
// value.
const Cell kNone;

class TelemetryTableTest : public testing::Test
{
protected:
    // The reference is to the fixture's one capture, so a second load changes what an earlier
    // reference shows.
    const CaptureData& load(const std::string& bytes)
    {
        test::Load(bytes, capture_);
        return capture_.data;
    }

    test::LoadedCapture capture_;
};

TEST_F(TelemetryTableTest, SortsFramesIntoKindsWithNumbersAndTimes)
{
    // The header ends with control byte 03 and protocol byte F0 and nothing follows, so the frame
    // is the satellite's but has no payload.
    const std::string noPayload
        = kiss::RawRecord('\0', kiss::Address("CQ") + kiss::Address(kiss::kSatelliteCall, 0, true) + "\x03\xF0");
    // The numbers in the comments count satellite frames only: the QB2ABC frame gets none, and the
    // OBC frame after it is 2.
    const CaptureData& data = load(TimedFrame("1,2,3,4,5,6,7,QB2ABC,9,10,100,120") // 1
        + kiss::FrameRecord(kiss::UiFrame("CQ", "QB2ABC", "1,2,3")) // not counted
        + kiss::TextTimeRecord("2026-12-14 05:10:34.123 UTC") + SatelliteFrame("OBC,1") // 2
        + SatelliteFrame("Hello") // 3, no time
        + kiss::RawTimeRecord(0) + noPayload // 4
        + TimedFrame("5,6", kTime + 1000)); // 5
    const TelemetryTable table(data);

    ASSERT_EQ(table.frameCount(), 5u);
    const FrameKind kinds[]
        = {FrameKind::Trx, FrameKind::Obc, FrameKind::Message, FrameKind::NoPayload, FrameKind::Trx};
    // Rows count within a kind: frame 5 is the second TRX beacon and so has row 1 there.
    const std::size_t rows[] = {0, 0, 0, 0, 1};
    // A text time leaves the number unknown and is read through timeText instead. The raw time 0
    // is a known time, the start of 1970.
    const std::int64_t times[] = {kTime, kUnknownTime, kUnknownTime, 0, kTime + 1000};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.kind(i), kinds[i]);
        EXPECT_EQ(table.row(i), rows[i]);
        EXPECT_EQ(table.timeMs(i), times[i]);
        EXPECT_EQ(table.table(kinds[i]).frames[rows[i]], i + 1);
    }
    EXPECT_EQ(table.trx().frames, (std::vector<std::size_t>{1, 5}));
    EXPECT_EQ(table.trx().timeMs, (std::vector<std::int64_t>{kTime, kTime + 1000}));
    EXPECT_EQ(table.obc().frames, (std::vector<std::size_t>{2}));
    EXPECT_EQ(table.messages().frames, (std::vector<std::size_t>{3}));
    // Messages have no columns; their text is fetched from the capture, which is why MessageText
    // takes data.
    EXPECT_TRUE(table.messages().columns.empty());
    EXPECT_EQ(table.timeText(data, 1), "2026-12-14 05:10:34.123 UTC");
    EXPECT_EQ(table.timeText(data, 0), "");
    EXPECT_EQ(table.timeText(data, 2), "");
    EXPECT_EQ(MessageText(data, table.messages(), 0), "Hello");
}

TEST_F(TelemetryTableTest, ConvertsEveryTrxField)
{
    const TelemetryTable table(load(TimedFrame("90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3")));
    // Temperatures stay as sent, 2350 and not 23.50, but RSSI readings are converted as n / 2 -
    // 134. 100 gives 50 - 134 = -84. -3 / 2 is cut towards zero to -1, which gives -135 and not
    // -136.
    EXPECT_EQ(RowOf(table.trx(), 0),
        (std::vector<Cell>{
            N{90061}, N{59}, N{3}, N{2350}, N{-512}, N{5}, N{7}, S{"QB2ABC"}, N{10}, N{11}, N{-84}, N{-135}}));
}

TEST_F(TelemetryTableTest, ConvertsEveryObcField)
{
    // The leading OBC only marks the kind and has no column, so the 15 values after it fill
    // columns 0 to 14. The last is kept as text.
    const TelemetryTable table(load(TimedFrame("OBC,42,90061,4104,1646,-607,1450,416,-1158,721,182,1,3,0,59,C7DC")));
    EXPECT_EQ(RowOf(table.obc(), 0),
        (std::vector<Cell>{N{42}, N{90061}, N{4104}, N{1646}, N{-607}, N{1450}, N{416}, N{-1158}, N{721}, N{182}, N{1},
            N{3}, N{0}, N{59}, S{"C7DC"}}));
}

TEST_F(TelemetryTableTest, ReadsNumbersAsTheIntegerConversionDoes)
{
    // Field 1 is an uptime, 4 a temperature, 11 an RSSI value.
    const TelemetryTable table(load(TimedFrame("$FF,-2147483648,2147483647, -5,5,+5,0x10,,0,0,101,-2147483648")
        + TimedFrame("12 ,1e3,9999999999,5.5,--1,-, 5,C,0,0,abc,$100000000")));
    // Leading spaces, a plus sign and the hex forms $FF and 0x10 are read as numbers. 101 / 2 is
    // cut to 50, giving -84, and the lowest 32-bit value gives -1073741824 - 134 = -1073741958.
    EXPECT_EQ(RowOf(table.trx(), 0),
        (std::vector<Cell>{N{255}, N{-2147483648}, N{2147483647}, N{-5}, N{5}, N{5}, N{16}, S{""}, N{0}, N{0}, N{-84},
            N{-1073741958}}));
    // Trailing spaces, exponents, decimals and doubled or lone signs give no value, nor do
    // 9999999999 and $100000000, which do not fit in 32 bits. Column 7 is text, so C stands there
    // as it came.
    EXPECT_EQ(RowOf(table.trx(), 1),
        (std::vector<Cell>{kNone, kNone, kNone, kNone, kNone, kNone, N{5}, S{"C"}, N{0}, N{0}, kNone, kNone}));
}

TEST_F(TelemetryTableTest, MarksFieldsThatAreMissingOrNotNumbers)
{
    // Rows follow the kind, not the order in this list: the beacon ending in a comma is the fifth
    // frame but TRX row 2.
    const TelemetryTable table(load(TimedFrame("5,6,7") + TimedFrame("1,2,3,4,5,6,7,QB2ABC,9,10,100,120,7")
        + TimedFrame("OBC,1,2") + TimedFrame("OBC,") + TimedFrame("1,2,3,4,5,6,7,")));
    EXPECT_EQ(RowOf(table.trx(), 0),
        (std::vector<Cell>{N{5}, N{6}, N{7}, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}));
    // With 13 fields sent, the twelfth column gets "120,7" whole.
    EXPECT_EQ(RowOf(table.trx(), 1)[11], kNone) << "the last field takes the extra commas and is no number";
    EXPECT_EQ(RowOf(table.trx(), 2)[7], Cell{S{""}}) << "an empty call sign is there, a missing one is not";
    EXPECT_EQ(RowOf(table.trx(), 2)[8], kNone);
    const std::vector<Cell> obc = RowOf(table.obc(), 0);
    EXPECT_EQ(obc[0], Cell{N{1}});
    EXPECT_EQ(obc[1], Cell{N{2}});
    for (std::size_t i = 2; i < obc.size(); ++i)
        EXPECT_EQ(obc[i], kNone) << ObcBeaconFields()[i].column;
    EXPECT_EQ(RowOf(table.obc(), 1)[0], kNone) << "an empty field is no number";
    // The payload has a single field after OBC, so the text column is missing here, not empty.
    EXPECT_EQ(RowOf(table.obc(), 1)[14], kNone);
}

TEST_F(TelemetryTableTest, KeepsTextFieldsAsReceived)
{
    const TelemetryTable table(load(TimedFrame("1,2,3,4,5,6,7,QB2\xE9\x01\"x,9,10,100,120")
        + TimedFrame("OBC,1,2,3,4,5,6,7,8,9,10,11,12,13,14,"
                     "C7,D\"C\r\n")));
    // Bytes outside ASCII, control bytes and quotes are neither converted nor escaped in the
    // table.
    EXPECT_EQ(table.trx().columns[7].text(0), "QB2\xE9\x01\"x");
    EXPECT_EQ(table.obc().columns[14].text(0), "C7,D\"C\r\n") << "the last field runs to the end, commas and all";
}

// Fields of every shape the reader may take a short cut on, in every position of a beacon,
// checked against the integer conversion applied to the fields as DecodeSelectedFrame splits them.
TEST_F(TelemetryTableTest, NumbersAgreeWithTheIntegerConversionInEveryPosition)
{
    // The characters / and : come just before 0 and just after 9 in ASCII, so they catch a digit
    // check that is off by one. Other tokens lie on both sides of the 32-bit limits or differ in
    // length by one digit around eight and nine. "\xFF" and "9" are separate literals because the
    // escape would otherwise take in the 9.
    const std::vector<std::string> tokens = {"0", "7", "-7", "12", "-0", "123", "4096", "65535", "-12345", "262942",
        "4472942", "-4472942", "12345678", "-12345678", "123456789", "-123456789", "2147483647", "2147483648",
        "-2147483648", "99999999999", "", "-", "5/", "5:", "/5", ":5", "7\xFA",
        "\xFF"
        "9",
        " 5", "5 ", "+5", "$1F", "0x10", "1e3", "QB2ABC", "--1", "1234567/", "12345678:", "00000042"};
    // A fixed seed gives the same payloads on each run, so a failure can be repeated. The
    // multiplication wraps in unsigned arithmetic, and the upper 16 bits are used because the low
    // bits of such a generator repeat quickly.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245 + 12345;
        return seed >> 16;
    };
    std::vector<std::string> payloads;
    std::string bytes;
    for (int frame = 0; frame < 3000; ++frame) {
        std::string payload = "1";
        // The limit is drawn again on each pass but matters only at field 12, which is added about
        // half the time. The payload therefore has 12 or 13 fields at this point.
        for (int field = 1; field < 12 + static_cast<int>(next() % 2); ++field)
            payload += "," + tokens[next() % tokens.size()];
        payload.erase(0, 1 + next() % 2); // sometimes the first field is a token too
        // If one character was erased, the token takes the place of the first field. If two were,
        // the comma is gone as well and the token joins the next one, leaving 11 or 12 fields;
        // with 11 the last column is missing.
        payload = tokens[next() % tokens.size()] + payload;
        // A payload starting with a letter or a high byte would not be sorted as a TRX beacon, and
        // the count below expects all of them there. "QB2ABC,5" becomes "1QB2ABC,5".
        if (payload.empty() || static_cast<unsigned char>(payload[0]) >= 0x40)
            payload.insert(0, "1");
        payloads.push_back(payload);
        bytes += TimedFrame(payload);
    }
    const TelemetryTable table(load(bytes));
    ASSERT_EQ(table.trx().frames.size(), payloads.size());
    const auto fields = TrxBeaconFields();
    for (std::size_t row = 0; row < payloads.size(); ++row) {
        std::string_view rest = payloads[row];
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const bool last = i + 1 == fields.size();
            // The last field takes the rest of the payload, commas included.
            const std::size_t comma = last ? std::string_view::npos : rest.find(',');
            const std::string_view field = rest.substr(0, comma);
            Cell expected;
            if (fields[i].type == FieldValueType::Text) {
                expected = std::string(field);
            } else if (const auto n = ParseInteger(field)) {
                // An RSSI reading of 101 is expected as 50 - 134 = -84; other numbers are expected
                // unchanged. If the conversion fails, expected stays without a value.
                expected = fields[i].type == FieldValueType::Rssi ? N{*n / 2 - 134} : N{*n};
            }
            ASSERT_EQ(CellOf(table.trx().columns[i], row), expected)
                << "payload " << payloads[row] << ", field " << fields[i].column;
            // The payload has run out, so the fields still to come must have no value. At the last
            // field this loop has nothing left to do.
            if (comma == std::string_view::npos) {
                for (++i; i < fields.size(); ++i)
                    ASSERT_EQ(CellOf(table.trx().columns[i], row), kNone) << payloads[row];
                break;
            }
            rest.remove_prefix(comma + 1);
        }
    }
}

// A capture of many beacons of each kind, so that the table is read over more than one thread.
TEST_F(TelemetryTableTest, BigCaptureGivesEveryRowItsOwnValues)
{
    constexpr std::size_t kFrames = 80000;
    std::string bytes;
    for (std::size_t i = 0; i < kFrames; ++i) {
        // Values are made from the frame's index, so one that lands in the wrong row shows up. A
        // few beacons have an "x" for their last reading or stop after the first number, so
        // missing cells are spread among the rows.
        const std::string n = std::to_string(i);
        if (i % 2 == 0)
            bytes += TimedFrame(n + ",1,2,3,4,5,6,C" + n + ",8,9,10," + (i % 1000 == 0 ? "x" : n), kTime + i);
        else
            bytes += TimedFrame("OBC," + n + (i % 777 == 1 ? "" : ",2,3,4,5,6,7,8,9,10,11,12,13,14,K" + n));
    }
    const CaptureData& data = load(bytes);
    const TelemetryTable table(data);
    ASSERT_EQ(table.trx().frames.size(), kFrames / 2);
    ASSERT_EQ(table.obc().frames.size(), kFrames / 2);
    for (std::size_t row = 0; row < kFrames / 2; ++row) {
        // Even indexes are TRX beacons and odd ones OBC, so row 3 holds frames 6 and 7, counted
        // from 0.
        const std::size_t trxFrame = 2 * row;
        const std::size_t obcFrame = 2 * row + 1;
        ASSERT_EQ(table.trx().columns[0].number(row), static_cast<std::int64_t>(trxFrame));
        ASSERT_EQ(table.trx().columns[7].text(row), "C" + std::to_string(trxFrame));
        // Frames 0, 1000, 2000 and so on carry the "x", which is no number.
        ASSERT_EQ(table.trx().columns[11].has(row), trxFrame % 1000 != 0) << row;
        ASSERT_EQ(table.trx().timeMs[row], static_cast<std::int64_t>(kTime + trxFrame));
        ASSERT_EQ(table.obc().columns[0].number(row), static_cast<std::int64_t>(obcFrame));
        const bool shortBeacon = obcFrame % 777 == 1;
        ASSERT_EQ(table.obc().columns[14].has(row), !shortBeacon) << row;
        if (!shortBeacon) {
            ASSERT_EQ(table.obc().columns[14].text(row), "K" + std::to_string(obcFrame));
        }
    }
}

TEST_F(TelemetryTableTest, ExtendAddsTheFramesACaptureGained)
{
    std::string bytes;
    for (int i = 0; i < 40; ++i)
        bytes += TimedFrame(i % 3 == 0 ? "OBC,1,2,3,4,5,6,7,8,9,10,11,12,13,14,CRC" + std::to_string(i)
                                       : std::to_string(i) + ",2,3,4,5,6,7,C" + std::to_string(i) + ",9,10,11,12");
    // The capture as a live session sees it: cut anywhere, the last record maybe incomplete.
    TelemetryTable table;
    // Each cut is longer than the one before, as Extend is given a capture that has grown. The two
    // in the middle are one byte apart, so that step adds one frame at most and may add none.
    for (const std::size_t cut : {bytes.size() / 5, bytes.size() / 2, bytes.size() / 2 + 1, bytes.size() * 4 / 5}) {
        test::LoadedCapture part;
        test::Load(bytes.substr(0, cut), part);
        // This capture is gone after the pass, so the texts compared at the end must not depend on
        // it.
        table.Extend(part.data);
        ASSERT_EQ(table.frameCount(), part.data.frameCount);
    }
    // Makes sure the last Extend still has frames to add.
    ASSERT_LT(table.frameCount(), 40u);
    const CaptureData& data = load(bytes);
    table.Extend(data);
    ExpectSameTable(table, TelemetryTable(data));
}

// Tables of parts appended one after the other are the table of the parts as one capture: frame
// numbers, rows, times and every cell, the rare ones (a number that is the "no number" value, a
// text field that is missing) included.
TEST_F(TelemetryTableTest, AppendedPartsMakeTheTableOfTheWhole)
{
    // The empty part must change nothing. The parts also differ in which kinds they hold, so a
    // kind's rows have to go on from a part that is not the one just before.
    const std::vector<std::string> parts{
        TimedFrame("OBC,1,2,3,4,5,6,7,8,9,10,11,12,13,14,CRC1") + TimedFrame("hello", kTime + 1),
        "",
        TimedFrame("90061,59,-2147483648,2350,-512,5,7,QB2ABC,10,11,100,-3", kTime + 2) + SatelliteFrame("OBC,2,3")
            + SatelliteFrame("second message"),
        TimedFrame("3,1,2", kTime + 3) + TimedFrame("OBC,9,2,3,4,5,6,7,8,9,10,11,12,13,14,CRC9", kTime + 4),
    };
    TelemetryTable appended;
    std::string whole;
    for (const std::string& part : parts) {
        test::LoadedCapture loaded;
        test::Load(part, loaded);
        // Both the part's capture and its table end here; the joined table must keep its own copy
        // of their values.
        appended.Append(TelemetryTable(loaded.data));
        whole += part;
    }
    ExpectSameTable(appended, TelemetryTable(load(whole)));
    // The rare cells are among them.
    EXPECT_EQ(CellOf(appended.trx().columns[2], 0), Cell(N{-2147483648}));
    // TRX row 1 is "3,1,2", which ends before the call sign.
    EXPECT_EQ(CellOf(appended.trx().columns[7], 1), kNone);
    // OBC row 1 has no text in this column, and row 2 must still find its own.
    EXPECT_EQ(CellOf(appended.obc().columns[14], 2), Cell(S("CRC9")));
}

} // namespace
} // namespace orvex
