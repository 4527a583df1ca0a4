/*
 * Builds small captures record by record, runs the command line on them with --csv or --json, and
 * compares status, output and messages with texts written out in full. A fixed reception time and
 * sample payloads shared by the tests make those texts predictable. The fixture gives each test a
 * folder for its captures, while the refused option combinations need no file at all. JSON output
 * is parsed line by line with a type that keeps the order of keys, so the order can be checked
 * too.
 */
#include "decode/capture_data.h"
#include "decode/windows1252.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace orvex::cli {
namespace {

using namespace orvex::kiss;
using test::CliRun;
using test::kTryHelpLine;
using test::RunWith;
using Json = nlohmann::ordered_json;

constexpr std::uint64_t kTime = 1650717298258; // 2022-04-23T12:34:58.258Z
// Must stay the same instant as kTime, down to the 258 milliseconds.
const char* const kTimeText = "2022-04-23T12:34:58.258Z";

// The time record has to come right before its frame and serves that frame alone: a satellite
// record added without one is exported with no time.
std::string TimedFrame(std::string_view payload)
{
    return RawTimeRecord(kTime) + SatelliteRecord(payload);
}

const std::string kTrx(kSampleTrx);
// After the OBC tag come 15 fields. The last one, C7,"DC", holds a comma and quotes on purpose: it
// must stay one field and forces the CSV to quote it.
const std::string kObc = "OBC,42,90061,4104,1646,-607,1450,416,-1158,721,182,1,3,0,59,C7,\"DC\"";
// Two addresses and the two bytes 03 F0 (AX.25 control and protocol), then nothing: a satellite
// frame with an empty payload.
const std::string kNoPayload = RawRecord('\0', Address("CQ") + Address(kSatelliteCall, 0, true) + "\x03\xF0");

// Every byte a message can hold, the frame delimiter and its escape among them.
std::string EveryByte()
{
    // The leading M makes the payload a message. Without it the first byte would be 0, which is
    // classified as a TRX beacon.
    std::string bytes = "M";
    // An int, because a char cannot reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte)
        bytes.push_back(static_cast<char>(byte));
    return bytes;
}

// Expects one object on each line; an empty line throws as well, since it holds no JSON value.
std::vector<Json> ReadJsonLines(const std::string& text)
{
    std::vector<Json> objects;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        objects.push_back(Json::parse(line)); // throws on anything that is not one JSON value
    return objects;
}

class TelemetryExport : public testing::Test
{
protected:
    std::string write(const std::string& name, const std::string& bytes) { return dir_.write(name, bytes); }

    test::TempDir dir_;
};

TEST_F(TelemetryExport, CsvOfOneCaptureHasNoCaptureColumn)
{
    // One frame of each kind. Each --csv run below picks one kind, yet the frame column keeps the
    // position in the capture: 1, 2 and 3.
    const std::string path = write("one.kss", TimedFrame(kTrx) + TimedFrame(kObc) + TimedFrame("Hi, 73"));
    const CliRun trx = RunWith({"--csv", "trx", path});
    EXPECT_EQ(trx.status, 0);
    EXPECT_EQ(trx.err, "");
    EXPECT_EQ(trx.out,
        "frame,time_utc,uptime_s,uptime_total_s,radio_resets,mcu_temperature_C,rf_chip_temperature_C,"
        "pa_temperature_C,digipeated_count,last_digipeated_callsign,rx_packets,tx_packets,rssi_dBm,"
        "carrier_rssi_dBm\n"
        "1,2022-04-23T12:34:58.258Z,90061,59,3,23.50,-5.12,0.05,7,QB2ABC,10,11,-84,-135\n");
    // Temperatures are sent in hundredths, so 1646 becomes 16.46 and -1158 becomes -11.58. The
    // last cell is quoted for its comma, and each quote inside it is doubled. This run also covers
    // the --csv=obc spelling.
    EXPECT_TRUE(RunWith({"--csv=obc", path})
                    .out.ends_with("\n2,2022-04-23T12:34:58.258Z,42,90061,4104,16.46,-6.07,"
                                   "14.50,4.16,-11.58,7.21,182,1,3,0,59,\"C7,\"\"DC\"\"\"\n"));
    EXPECT_EQ(RunWith({"--csv", "messages", path}).out, "frame,time_utc,text\n3,2022-04-23T12:34:58.258Z,\"Hi, 73\"\n");
}

// The decoded text and the CSV give a temperature field the same value, in degrees with two
// decimals; a field that is no number keeps its characters in the text and leaves the cell empty.
TEST_F(TelemetryExport, TemperatureIsTheSameNumberInTheTextAndTheCsv)
{
    const struct
    {
        // The characters sent in the beacon, in hundredths of a degree. A $ marks hexadecimal: $10
        // is 16, shown as 0.16. For ab, which is no number, the text output just sets a point
        // before the last two characters.
        const char* field;
        const char* shown;
        const char* cell;
    } cases[] = {
        {"2350", "23.50", "23.50"},
        {"-512", "-5.12", "-5.12"},
        {"5", "0.05", "0.05"},
        {"-5", "-0.05", "-0.05"},
        {"-50", "-0.50", "-0.50"},
        {"0", "0.00", "0.00"},
        {"$10", "0.16", "0.16"},
        {"+2350", "23.50", "23.50"},
        {"ab", ".ab", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Only the OBC temperature varies; its neighbours stay fixed so that the searches below
        // can anchor on them.
        const std::string path = write("temperature.kss",
            TimedFrame(std::string("OBC,42,90061,4104,") + c.field + ",-607,1450,416,-1158,721,182,1,3,0,59,C7DC"));
        const CliRun text = RunWith({path});
        EXPECT_EQ(text.status, 0);
        // The literal is split before C because C is a hexadecimal digit and would otherwise be
        // read as part of the \xB0 escape.
        EXPECT_NE(text.out.find(std::string("\n OBC temperature = ") + c.shown + " \xC2\xB0" "C\n"), std::string::npos)
            << text.out;
        const CliRun csv = RunWith({"--csv", "obc", path});
        // The next column, -6.07, closes the search text, so an empty cell has to appear as
        // 4104,,-6.07 and cannot pass for a missing column.
        EXPECT_NE(csv.out.find(std::string("\n1,2022-04-23T12:34:58.258Z,42,90061,4104,") + c.cell + ",-6.07,"),
            std::string::npos)
            << csv.out;
    }
}

TEST_F(TelemetryExport, CsvOfSeveralCapturesNamesEachAndCountsFramesWithin)
{
    // The message in the middle is left out of the TRX rows but still counted, so the rows are
    // numbered 1 and 3.
    const std::string first = write("first.kss", TimedFrame(kTrx) + TimedFrame("x") + TimedFrame(kTrx));
    // The comma in the name forces quotes around the capture cell. The second frame has no time
    // record, so its time cell is empty.
    const std::string second = write("a,b.kss", TimedFrame("x") + SatelliteRecord(kTrx));
    // The first capture is given twice and must be exported twice, with frame numbers starting
    // again at 1 for each file.
    const CliRun run = RunWith({"--csv", "trx", first, second, first});
    EXPECT_EQ(run.status, 0);
    const std::string values = "90061,59,3,23.50,-5.12,0.05,7,QB2ABC,10,11,-84,-135\n";
    const std::string quotedSecond = "\"" + second + "\"";
    EXPECT_EQ(run.out,
        "capture,frame,time_utc,uptime_s,uptime_total_s,radio_resets,mcu_temperature_C,"
        "rf_chip_temperature_C,pa_temperature_C,digipeated_count,last_digipeated_callsign,rx_packets,"
        "tx_packets,rssi_dBm,carrier_rssi_dBm\n"
            + first + ",1," + kTimeText + "," + values + first + ",3," + kTimeText + "," + values + quotedSecond
            + ",2,," + values + first + ",1," + kTimeText + "," + values + first + ",3," + kTimeText + "," + values);
}

TEST_F(TelemetryExport, CaptureThatCannotBeReadIsReportedAndTheOthersStillWritten)
{
    // A text longer than the random part of the folder's name, so only the output holds it.
    const std::string text = "Hello from ORVEX";
    const std::string good = write("good.kss", TimedFrame(text));
    const std::string empty = write("empty.kss", "");
    const std::string missing = dir_.file("missing.kss");
    for (const std::vector<std::string>& format : {std::vector<std::string>{"--csv", "messages"}, {"--json"}}) {
        SCOPED_TRACE(format[0]);
        std::vector<std::string> args = format;
        // Unreadable files stand both before and between the good ones, so stopping at either
        // would lose output.
        args.insert(args.end(), {missing, good, empty, good});
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, 1);
        // One message per bad file, in the order given, and the same wording as a plain run on
        // that file.
        EXPECT_EQ(run.err, RunWith({missing}).err + RunWith({empty}).err) << "the text output's messages";
        // The text must be found exactly twice, once for each mention of the good file.
        const std::size_t first = run.out.find(text);
        ASSERT_NE(first, std::string::npos) << run.out;
        const std::size_t second = run.out.find(text, first + 1);
        EXPECT_NE(second, std::string::npos) << "the good file, twice: " << run.out;
        EXPECT_EQ(run.out.find(text, second + 1), std::string::npos) << run.out;
    }
}

TEST_F(TelemetryExport, JsonHasOneObjectPerSatelliteFrameWithTheKeysScriptsUse)
{
    // Six frames, but the one sent by QB2ABC is not the satellite's: it gives no object and takes
    // no number, so five objects remain and the frame without payload is number 4.
    const std::string path = write("all.kss",
        TimedFrame(kTrx) + TextTimeRecord("2026-12-14 05:10:34.123 UTC") + SatelliteRecord(kObc)
            + SatelliteRecord("1,2,3,x") + FrameRecord(UiFrame("CQ", "QB2ABC", "1,2,3")) + kNoPayload
            + TimedFrame(EveryByte()));
    const CliRun run = RunWith({"--json", path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<Json> objects = ReadJsonLines(run.out);
    ASSERT_EQ(objects.size(), 5u);

    const Json& trx = objects[0];
    std::vector<std::string> keys;
    for (const auto& item : trx.items())
        keys.push_back(item.key());
    // The order counts as well as the names. A frame with a numeric time has no time_text key.
    EXPECT_EQ(keys, (std::vector<std::string>{"capture", "frame", "time_utc", "kind", "fields", "hex"}));
    EXPECT_EQ(trx["capture"], path);
    EXPECT_EQ(trx["frame"], 1);
    EXPECT_EQ(trx["time_utc"], kTimeText);
    EXPECT_EQ(trx["kind"], "trx");
    // dump() writes the parsed numbers again, so 23.50 in the CSV is 23.5 here.
    EXPECT_EQ(trx["fields"].dump(),
        "{\"uptime_s\":90061,\"uptime_total_s\":59,\"radio_resets\":3,"
        "\"mcu_temperature_C\":23.5,\"rf_chip_temperature_C\":-5.12,"
        "\"pa_temperature_C\":0.05,\"digipeated_count\":7,"
        "\"last_digipeated_callsign\":\"QB2ABC\",\"rx_packets\":10,\"tx_packets\":11,"
        "\"rssi_dBm\":-84,\"carrier_rssi_dBm\":-135}");
    // The first 32 digits are the 16 header bytes: two addresses of 7 bytes, control and protocol.
    // AX.25 shifts address characters left by one bit, so C (43) becomes 86 and Q (51) becomes A2.
    // HexLine puts spaces between bytes, which the export does not, so they are taken out.
    EXPECT_EQ(
        trx["hex"], "86A2404040406" + std::string("0A2B46AB0ACA46103F0") + [] {
            std::string hex = HexLine(kTrx);
            std::erase(hex, ' ');
            return hex;
        }());

    const Json& obc = objects[1];
    // A text stamp is not turned into a time: time_utc is null and the recorded text goes into
    // time_text.
    EXPECT_TRUE(obc["time_utc"].is_null());
    EXPECT_EQ(obc["time_text"], "2026-12-14 05:10:34.123 UTC");
    EXPECT_EQ(obc["kind"], "obc");
    EXPECT_EQ(obc["fields"].size(), 15u);
    EXPECT_EQ(obc["fields"]["battery_mV"], 4104);
    EXPECT_EQ(obc["fields"]["crc"], "C7,\"DC\"");

    // The payload 1,2,3,x has four of the twelve TRX fields; the others keep their keys with null
    // as value.
    const Json& shortTrx = objects[2];
    EXPECT_FALSE(shortTrx.contains("time_text"));
    EXPECT_EQ(shortTrx["fields"]["radio_resets"], 3);
    EXPECT_TRUE(shortTrx["fields"]["mcu_temperature_C"].is_null()) << "x is no number";
    EXPECT_TRUE(shortTrx["fields"]["carrier_rssi_dBm"].is_null()) << "missing";
    EXPECT_TRUE(shortTrx["fields"]["last_digipeated_callsign"].is_null()) << "missing";

    EXPECT_EQ(objects[3]["kind"], "no_payload");
    EXPECT_EQ(objects[3]["fields"], Json::object());
    EXPECT_EQ(objects[3]["frame"], 4);

    const Json& message = objects[4];
    EXPECT_EQ(message["kind"], "message");
    EXPECT_EQ(message["fields"]["text"], Windows1252ToUtf8(EveryByte()));
    // Two digits per byte: 2 * (16 + 257) = 546. The delimiter and the escape byte, which KISS
    // sends as two bytes each, count once, so the hex is that of the unescaped frame.
    EXPECT_EQ(message["hex"].get<std::string>().size(), 2 * (16 + EveryByte().size()));
}

TEST_F(TelemetryExport, JsonStaysValidForAPathThatIsNotUtf8)
{
    const std::string path = write("caf\xE9\t\".kss", TimedFrame("Hi"));
    const std::vector<Json> objects = ReadJsonLines(RunWith({"--json", path}).out);
    ASSERT_EQ(objects.size(), 1u);
    // A lone \xE9 is not valid UTF-8 and comes back as U+FFFD (EF BF BD). The tab and the quote
    // return unchanged, which shows they were escaped properly.
    EXPECT_EQ(objects[0]["capture"], dir_.path() + "/caf\xEF\xBF\xBD\t\".kss");
}

TEST(TelemetryExportUsage, RefusesOptionsThatDoNotGoTogether)
{
    const struct
    {
        std::vector<std::string> args;
        // The part between the program's name and the closing help line, which are the same for
        // all cases.
        const char* message;
    } cases[] = {
        {{"--csv"}, "--csv needs the kind of frame: trx, obc or messages"},
        {{"--csv", "message", "x.kss"}, "--csv takes trx, obc or messages, not 'message'"},
        {{"--csv=", "x.kss"}, "--csv takes trx, obc or messages, not ''"},
        {{"--csv", "trx", "--json", "x.kss"}, "--csv and --json cannot be given together"},
        {{"--json", "--frame", "2", "x.kss"}, "--frame and --hex go with the text output, not with --csv or --json"},
        {{"--csv", "obc", "--hex", "x.kss"}, "--frame and --hex go with the text output, not with --csv or --json"},
        {{"--json"}, "no capture file given"},
        {{"--json", "--follow", "x.kss"}, "--csv and --json work on capture files, not with --connect or --follow"},
        {{"a.kss", "b.kss"}, "more than one capture file given (only --csv and --json take several)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = RunWith(c.args);
        // Status 2 with nothing on standard output: x.kss is never made, yet the complaint is
        // about the options and not about a missing file.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string("orvex-decode: ") + c.message + "\n" + kTryHelpLine);
    }
}

} // namespace
} // namespace orvex::cli
