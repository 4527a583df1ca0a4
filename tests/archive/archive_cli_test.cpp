// The command line's --import and --archive on both backends: the lines --import prints, and the
// CSV and JSON forms of --archive with its time range.
#include "tests/archive/archive_fixture.h"
#include "tests/cli/cli_run.h"

#include "decode/capture_data.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <filesystem>

namespace orvex::test {
namespace {

// The expected outputs show t0 as 2026-12-13T09:41:42.093Z, so t0 + 20000 is 09:42:02.093 and t0 +
// 40000 is 09:42:22.093. A change of kPassStartMs has to be followed in those texts.
constexpr std::int64_t t0 = kPassStartMs;

// Runs the command line on the backend the test parameter picks, with two small captures that
// overlap in one frame. run() names the fixture's archive with --db, so a test can check both what
// is printed and what is stored.
class ArchiveCliTest : public ArchiveTest
{
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        // A skip in the base class ends only its own SetUp, so this one has to stop by itself
        // before it uses place().
        if (IsSkipped())
            return;
        // Four frames: a trx, an obc 20 s later (its uptime 20 s more, 1020), a text with a comma
        // and quotes for the CSV quoting, and one without a time.
        a_ = place().dir().write("a.kss",
            Timed(t0, TrxPayload(1000)) + Timed(t0 + 20000, ObcPayload(1020)) + Timed(t0 + 40000, "Hello, \"world\"")
                + Untimed("untimed note"));
        // The first frame is a_'s trx again, received 2.5 s later, so it counts as the same frame;
        // the second comes a day after t0, with an uptime of 1000 + 86400 = 87400 s.
        b_ = place().dir().write("b.kss", Timed(t0 + 2500, TrxPayload(1000)) + Timed(t0 + 86400000, ObcPayload(87400)));
    }

    // Takes args by value because it adds the --db option to them; tests of a different archive or
    // of --db itself call RunWith.
    CliRun run(std::vector<std::string> args)
    {
        args.push_back("--db");
        args.push_back(place().location());
        return RunWith(args);
    }

    // What importing a_ says when it is in the archive already under callSign: the warning, then
    // its line.
    std::string FiledUnder(const std::string& callSign) const
    {
        return "orvex-decode: warning: '" + a_ + "' is in the archive already, filed under the call sign '" + callSign
            + "'; --forget takes it out so that it can be imported again\n" + a_ + ": 4 satellite frames, 0 new\n";
    }

    std::string a_;
    std::string b_;
};

// Unreadable files stand between two good ones: both good ones must still be imported, and the
// exit status must tell of the failures.
TEST_P(ArchiveCliTest, ImportPrintsOneLinePerFileAndGoesOnPastAnUnreadableOne)
{
    const std::string missing = place().dir().file("missing.kss");
    const std::string empty = place().dir().write("empty.kss", "");
    // No 0xC0 anywhere, so no KISS record; and a record cut short is none either.
    const std::string text = place().dir().write("notes.txt", "pass of 13 December, good signal\n");
    const std::string cut = place().dir().write("cut.kss", Timed(t0, TrxPayload(1)).substr(0, 9));
    const CliRun first = run({"--import", "--station", "QA1AAA", a_, missing, empty, text, cut, b_});
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.out, "");
    // Everything goes to the error stream, in the order of the arguments. b_ has 2 frames but 1
    // new, as its trx came in with a_.
    EXPECT_EQ(first.err,
        a_ + ": 4 satellite frames, 4 new\n" + "orvex-decode: cannot open capture file '" + missing
            + "': No such file or directory\n" + "orvex-decode: " + empty + ": not a KISS capture\n"
            + "orvex-decode: " + text + ": not a KISS capture\n" + "orvex-decode: " + cut
            + ": not a KISS capture\n" + b_ + ": 2 satellite frames, 1 new\n");
    // The four refused files leave no capture behind.
    EXPECT_EQ(archive().counts().captures, 2u);
    // Importing again is no error and adds nothing; this also tries the --station= spelling.
    const CliRun second = run({"--import", "--station=QA1AAA", a_, b_});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.err, a_ + ": 4 satellite frames, 0 new\n" + b_ + ": 2 satellite frames, 0 new\n");
}

// A capture filed under the wrong call sign: importing it again says where it is, adds nothing,
// and --forget takes it out so that the import files it under the right one.
TEST_P(ArchiveCliTest, ACaptureFiledUnderAnotherCallSignIsNamedAndCanBeTakenOut)
{
    ASSERT_EQ(run({"--import", "--station", "QX0XXX", a_}).status, 0);
    const CliRun again = run({"--import", "--station", "QA1AAA", a_});
    // The other call sign is a warning, not a failure, so the status stays 0.
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, FiledUnder("QX0XXX"));
    const CliRun forget = run({"--forget", a_});
    EXPECT_EQ(forget.status, 0);
    EXPECT_EQ(forget.err, a_ + ": 4 receptions taken out\n");
    // No other capture holds these frames, so they go with their receptions.
    EXPECT_EQ(archive().counts().frames, 0u);
    EXPECT_EQ(archive().counts().captures, 0u);
    const CliRun right = run({"--import", "--station", "QA1AAA", a_});
    EXPECT_EQ(right.err, a_ + ": 4 satellite frames, 4 new\n");
    const CliRun other = run({"--import", "--station", "QB2BBB", a_});
    EXPECT_EQ(other.err, FiledUnder("QA1AAA"));
    // Never imported: nothing to take out, and nothing wrong.
    const CliRun never = run({"--forget", b_});
    EXPECT_EQ(never.status, 0);
    EXPECT_EQ(never.err, b_ + ": 0 receptions taken out\n");
}

// Reading an archive that is not there says so and makes none, a file or a PostgreSQL database's
// tables alike; an import makes it.
TEST_P(ArchiveCliTest, ReadingAnArchiveThatIsNotThereMakesNone)
{
    // A place of its own, apart from the fixture's, that no import has touched yet.
    const ArchiveLocation empty(GetParam());
    // With SQLite the path names a file that does not exist in a folder that does; PostgreSQL uses
    // the location as it is given.
    const std::string location
        = GetParam() == ArchiveBackendKind::Sqlite ? empty.dir().file("archive.sqlite") : empty.location();
    // The second round shows that the first made nothing: an archive made by reading would then be
    // found and answer differently. For PostgreSQL, where no folder is looked at, this is what
    // shows it.
    for (int again = 0; again < 2; ++again) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--csv", "trx", "--archive"},
                 std::vector<std::string>{"--json", "--archive"}}) {
            std::vector<std::string> withDb = args;
            withDb.insert(withDb.end(), {"--db", location});
            const CliRun read = RunWith(withDb);
            EXPECT_EQ(read.status, 1);
            EXPECT_EQ(read.out, "");
            EXPECT_EQ(read.err, "orvex-decode: no station archive at " + location + "\n");
        }
    }
    if (GetParam() == ArchiveBackendKind::Sqlite) {
        EXPECT_TRUE(std::filesystem::is_empty(empty.dir().path()));
    }
    ASSERT_EQ(RunWith({"--import", "--station", "QA1AAA", "--db", location, a_}).status, 0);
    const CliRun read = RunWith({"--json", "--archive", "--db", location});
    EXPECT_EQ(read.status, 0);
    EXPECT_NE(read.out.find("\"QA1AAA\""), std::string::npos);
}

// Stored absolute: the archive names the capture whatever folder it is read from.
TEST_P(ArchiveCliTest, ACapturesPathIsStoredAbsolute)
{
    // The current folder belongs to the whole process, so it is put back right after the import,
    // before anything is checked.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(a_).parent_path());
    const CliRun imported = run({"--import", "--station", "QA1AAA", "./a.kss"});
    std::filesystem::current_path(before);
    // The printed line keeps the path as typed; only the archive holds the absolute one.
    EXPECT_EQ(imported.err, "./a.kss: 4 satellite frames, 4 new\n");
    std::int64_t first = 0;
    archive().forEachFrame({}, [&first](const archive::ArchivedFrame& frame) {
        first = frame.id;
        // Returning false ends the walk, so first is the id of the first frame.
        return false;
    });
    EXPECT_EQ(archive().receptions(first).at(0).sourcePath, a_);
}

// a_ and b_ are filed under different call signs, so the trx they share has to come out as one row
// with both stations and the earlier of its two times, 09:41:42.093 and 09:41:44.593.
TEST_P(ArchiveCliTest, CsvHasTheStationsAndTheKindsColumns)
{
    ASSERT_EQ(run({"--import", "--station", "QA1AAA", a_}).status, 0);
    ASSERT_EQ(run({"--import", "--station", "QB2BBB", b_}).status, 0);
    struct Case
    {
        std::vector<std::string> args;
        std::string out;
    };
    // --from is included and --to is not: the range up to 09:42:02.093 leaves out the obc frame of
    // just that time, and 09:42:22.093 to 09:42:22.094, 1 ms long, holds the message. A date means
    // its midnight in UTC, so --from 2026-12-14 drops a_'s obc and keeps b_'s. The untimed note
    // comes last with an empty time and is left out once a range is given. The --to 09:42:22Z of
    // the JSON case ends 93 ms before the message.
    const std::vector<Case> cases = {
        {{"--csv", "trx", "--archive"},
            "time_utc,stations,uptime_s,uptime_total_s,radio_resets,mcu_temperature_C,rf_chip_temperature_C,"
            "pa_temperature_C,digipeated_count,last_digipeated_callsign,rx_packets,tx_packets,rssi_dBm,carrier_rssi_dBm\n"
            "2026-12-13T09:41:42.093Z,QA1AAA QB2BBB,1000,4210000,17,21.00,24.00,29.00,5,QB2ABC,100,90,-94,-99\n"},
        {{"--csv", "obc", "--archive", "--from", "2026-12-14"},
            "time_utc,stations,obc_resets,obc_uptime_s,battery_mV,obc_temperature_C,panel_z_minus_temperature_C,"
            "panel_x_plus_temperature_C,panel_y_plus_temperature_C,panel_y_minus_temperature_C,"
            "panel_x_minus_temperature_C,free_memory_512B,payload_state,payload_program,payload_hardware_state,"
            "psu_uptime_s,crc\n"
            "2026-12-14T09:41:42.093Z,QB2BBB,42,87400,3950,15.00,-9.00,11.00,3.00,-14.00,6.00,190,1,3,0,777,C7DC\n"},
        {{"--csv", "obc", "--archive", "--to", "2026-12-13T09:42:02.093Z"},
            "time_utc,stations,obc_resets,obc_uptime_s,battery_mV,obc_temperature_C,panel_z_minus_temperature_C,"
            "panel_x_plus_temperature_C,panel_y_plus_temperature_C,panel_y_minus_temperature_C,"
            "panel_x_minus_temperature_C,free_memory_512B,payload_state,payload_program,payload_hardware_state,"
            "psu_uptime_s,crc\n"},
        {{"--csv", "messages", "--archive"},
            "time_utc,stations,text\n2026-12-13T09:42:22.093Z,QA1AAA,\"Hello, \"\"world\"\"\"\n,QA1AAA,untimed note\n"},
        {{"--csv", "messages", "--archive", "--from", "2026-12-13T09:42:22.093Z", "--to", "2026-12-13T09:42:22.094Z"},
            "time_utc,stations,text\n2026-12-13T09:42:22.093Z,QA1AAA,\"Hello, \"\"world\"\"\"\n"},
        {{"--json", "--archive", "--to", "2026-12-13T09:42:22Z"},
            "{\"stations\":[\"QA1AAA\",\"QB2BBB\"],\"time_utc\":\"2026-12-13T09:41:42.093Z\",\"kind\":\"trx\","
            "\"fields\":{\"uptime_s\":1000,\"uptime_total_s\":4210000,\"radio_resets\":17,\"mcu_temperature_C\":21.00,"
            "\"rf_chip_temperature_C\":24.00,\"pa_temperature_C\":29.00,\"digipeated_count\":5,"
            "\"last_digipeated_callsign\":\"QB2ABC\",\"rx_packets\":100,\"tx_packets\":90,\"rssi_dBm\":-94,"
            "\"carrier_rssi_dBm\":-99},\"hex\":\""
                + [] {
                      std::string hex;
                      // The hex is that of the whole satellite frame, not of the payload alone,
                      // and is worked out here so that it follows TrxPayload.
                      for (const char c : SatelliteFrame(TrxPayload(1000))) {
                          const auto pair = ByteToHex(static_cast<unsigned char>(c));
                          hex.append(pair.data(), 2);
                      }
                      return hex;
                  }()
                + "\"}\n"
                  "{\"stations\":[\"QA1AAA\"],\"time_utc\":\"2026-12-13T09:42:02.093Z\",\"kind\":\"obc\",\"fields\":{"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.args[0] + " " + test.args[1] + " " + std::to_string(test.args.size()));
        const CliRun result = run(test.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // The JSON case checks its first object whole and the start of the second.
        EXPECT_EQ(result.out.substr(0, test.out.size()), test.out);
        if (test.args[0] != "--json") {
            EXPECT_EQ(result.out, test.out);
        }
    }
}

TEST_P(ArchiveCliTest, JsonListsAnUntimedFrameLastWithoutStations)
{
    // --import files every frame under a call sign; frames without one come from elsewhere (the
    // window's import without a call sign).
    archive::Archive(place().location()).importCapture(a_, "");
    const CliRun result = run({"--json", "--archive"});
    ASSERT_EQ(result.status, 0);
    // The last object in the output has to be the untimed one. If there were no object, substr
    // would throw and the test would fail.
    const std::size_t last = result.out.rfind("{\"stations\"");
    const std::string start
        = "{\"stations\":[],\"time_utc\":null,\"kind\":\"message\",\"fields\":{\"text\":\"untimed note\"},\"hex\"";
    EXPECT_EQ(result.out.substr(last, start.size()), start);
}

INSTANTIATE_TEST_SUITE_P(Backends, ArchiveCliTest,
    testing::Values(ArchiveBackendKind::Sqlite, ArchiveBackendKind::Postgres), BackendName);

// Needs no archive, so it runs once and outside the fixture. No a.kss is made here, and yet the
// errors are about the options: they are judged before a file is opened.
TEST(ArchiveCliOptions, RefusesWhatDoesNotGoTogether)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string error;
    };
    // 2026-13-01 has no such month, 2026-12-13T09:41:42 lacks the Z, and a range whose ends are
    // equal is refused like one that runs backwards.
    const std::vector<Case> cases = {
        {{"--import"}, "no capture file given"},
        {{"--forget"}, "no capture file given"},
        {{"--forget", "--import", "a.kss"}, "--import and --forget cannot be used together"},
        {{"--forget", "--json", "a.kss"}, "--forget cannot be used with --csv, --json or --archive"},
        {{"--forget", "--share", "a.kss"}, "--forget cannot be used with --connect, --follow or --share"},
        {{"--forget", "--station", "QA1AAA", "a.kss"}, "--station goes with --import, --share, --connect or --follow"},
        {{"--import", "--csv", "trx", "a.kss"}, "--import cannot be used with --csv, --json or --archive"},
        {{"--archive", "a.kss"}, "--archive goes with --csv or --json"},
        {{"--json", "--archive", "a.kss"}, "a capture file cannot be given with --archive"},
        {{"--csv", "obc", "--from", "2026-12-13", "a.kss"}, "--from and --to go with --archive or --import-satnogs"},
        {{"--json", "--archive", "--from", "2026-13-01"},
            "--from takes a date (2026-12-13) or a UTC time (2026-12-13T09:41:42Z or 2026-12-13T09:41:42.093Z), not "
            "'2026-13-01'"},
        {{"--json", "--archive", "--to", "2026-12-13T09:41:42"},
            "--to takes a date (2026-12-13) or a UTC time (2026-12-13T09:41:42Z or 2026-12-13T09:41:42.093Z), not "
            "'2026-12-13T09:41:42'"},
        {{"--json", "--archive", "--from", "2026-12-14", "--to", "2026-12-13"},
            "--from 2026-12-14 is not before --to 2026-12-13: the range between them is empty"},
        // The same time: --to is not included, so nothing is.
        {{"--csv", "trx", "--archive", "--to", "2026-12-13T00:00:00Z", "--from=2026-12-13"},
            "--from 2026-12-13 is not before --to 2026-12-13T00:00:00Z: the range between them is empty"},
        {{"--db", "x.sqlite", "a.kss"}, 
            "--db goes with --import, --forget, --archive, --share, --import-satnogs, --connect or --follow"},
        {{"--station", "QA1AAA", "a.kss"}, "--station goes with --import, --share, --connect or --follow"},
        {{"--no-archive", "a.kss"}, "--no-archive goes with --connect or --follow"},
        {{"--follow", "a.kss", "--no-archive", "--db", "x"}, "--no-archive and --db cannot be used together"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.error);
        // RunWith and not run(), as an added --db would change which options meet.
        const CliRun result = RunWith(test.args);
        // 2 is for a wrong command line, 1 for a run that failed.
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "orvex-decode: " + test.error + "\n" + kTryHelpLine);
    }
}

} // namespace
} // namespace orvex::test
