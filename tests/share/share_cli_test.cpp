// orvex-decode --share run in this process (RunCli) against a scripted server on a loopback port:
// the settings it needs, the dry run's exact lines, what each answer does to the run and to the
// next one, and whose receptions go out with which times.
#include "archive/archive.h"
#include "orvex/version.h"
#include "station/settings_store.h"
#include "station/station_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/share/cli_usage.h"
#include "tests/share/share_cli_support.h"
#include "tests/support/temp_dir.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>

using namespace orvex;
using namespace orvex::test;
using Answer = TelemetryServer::Answer;

// Most tests write a capture, run the command line on it and compare the exit status, the exact
// text on standard error and the requests the server recorded. Runs within one test are tied
// together by the archive at db_ and by the stored station settings, so a later run sees what an
// earlier one imported, sent or had refused. The server keeps its requests across runs too, which
// is why the lists of posted beacons grow from check to check. The metatype lets a list of
// scripted answers be a column of a test table.
Q_DECLARE_METATYPE(QList<TelemetryServer::Answer>)

namespace {

// The plus sign is inside the literal: form encoding writes a blank as '+', so the field's value
// reads "orvex-decoder", a blank and the version.
const std::string kVersionField = "version=orvex-decoder+" ORVEX_VERSION;

// Each line ends in a newline, as the program prints it; no lines give an empty string, not a lone
// newline.
std::string Lines(const QStringList& lines)
{
    return lines.isEmpty() ? std::string() : (lines.join('\n') + '\n').toStdString();
}

} // namespace

// Qt Test calls initTestCase once and init before each test function, and again before each row of
// a table. A slot whose name ends in _data fills the table for the slot of the same name without
// that ending, so the two must be renamed together.
class ShareCliTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void refusesWhatDoesNotGoTogether_data();
    void refusesWhatDoesNotGoTogether();
    void callSigns_data();
    void callSigns();
    void missingSettingsSendAndImportNothing_data();
    void missingSettingsSendAndImportNothing();
    void dryRunPrintsEachFormAsItIsPostedAndMarksNothing();
    void answers_data();
    void answers();
    void aSecondRunSendsNothingAndARefusedFrameNeverGoesAgain();
    void a403StopsTheRunAndALaterRunFinishesIt();
    void aWrongNoradIdStopsTheRunAndRefusesNothing();
    void sharesOnlyTheStationsOwnTimedReceptions();
    void optionsOverTheStationSettingsWhichStayAsTheyWere();

private:
    // Lives as long as the test object, since the settings location set from it has to stay valid
    // for all tests.
    QTemporaryDir config_;
    std::unique_ptr<TempDir> dir_;
    // Only a path after init: the archive file comes into being when a run opens it, and callSigns
    // relies on that.
    std::string db_;
};

void ShareCliTest::initTestCase()
{
    // The station settings of these tests, apart from every other test's; set before Qt reads
    // where they are.
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
}

void ShareCliTest::init()
{
    // Settings stored by an earlier test or row would otherwise fill in for options that a later
    // one leaves out on purpose.
    station::SettingsStore().clear();
    // A new directory for each row means an empty archive, so the counts of new frames do not
    // depend on which rows ran before.
    dir_ = std::make_unique<TempDir>();
    db_ = dir_->file("archive.sqlite");
}

void ShareCliTest::refusesWhatDoesNotGoTogether_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");

    // The rows name a.kss without writing it here: the refusal has to come from the arguments
    // alone.
    QTest::newRow("dry run alone") << QStringList{"--dry-run", "a.kss"} << "--dry-run goes with --share";
    QTest::newRow("NORAD ID alone") << QStringList{"--norad-id", "5", "a.kss"}
                                    << "--server, --norad-id and --location go with --share";
    QTest::newRow("with --import") << QStringList{"--share", "--import", "a.kss"}
                                   << "--import and --share cannot be used together: --share imports the files it is "
                                      "given";
    QTest::newRow("with --csv") << QStringList{"--share", "--csv", "trx"}
                                << "--share cannot be used with --csv, --json or --archive";
    QTest::newRow("with --frame") << QStringList{"--share", "--frame", "2", "a.kss"}
                                  << "--frame and --hex work on a capture file, not with --share";
    QTest::newRow("with --no-archive") << QStringList{"--share", "--no-archive", "--follow",
        "a.kss"} << "--no-archive and --share cannot be used together: the frames are shared from the archive";
    QTest::newRow("dry run of live reception") << QStringList{"--share", "--dry-run", "--follow", "a.kss"}
                                               << "--dry-run cannot be used with --connect or --follow";
    QTest::newRow("NORAD ID 0") << QStringList{"--share", "--norad-id", "0"}
                                << "--norad-id takes a NORAD catalogue number from 1 to 2147483647, not '0'";
    // 2147483648 is one more than the largest 32-bit signed number. The row also covers the
    // spelling with '=' in place of a separate argument.
    QTest::newRow("NORAD ID too big") << QStringList{"--share", "--norad-id=2147483648"}
                                      << "--norad-id takes a NORAD catalogue number from 1 to 2147483647, not "
                                         "'2147483648'";
    QTest::newRow("latitude out of range")
        << QStringList{"--share", "--location", "91,0"} << "--location: the latitude 91 is outside -90 to 90";
    // Decimal commas make four parts out of the two expected, so the value is refused whole rather
    // than read as -33 and 4489.
    QTest::newRow("location with a decimal comma")
        << QStringList{"--share", "--location", "-33,4489,-70,6693"}
        << "--location takes LAT,LON in signed decimal degrees, such as -33.4489,-70.6693, not '-33,4489,-70,6693'";
    // --server is the last argument, so nothing is left to be its value.
    QTest::newRow("server without address") << QStringList{
        "--share", "--server"} << "--server needs the telemetry address, such as https://db.satnogs.org/api/telemetry/";
}

void ShareCliTest::refusesWhatDoesNotGoTogether()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    CheckUsageError(args, error);
}

void ShareCliTest::callSigns_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("stored");
    // The call sign the frames are filed under, or the usage error's first line.
    QTest::addColumn<QString>("filedUnder");
    QTest::addColumn<QString>("error");

    const QStringList import{"--import"};
    // Everything sharing needs except the call sign, so that only the call sign can fail. No test
    // server is given here, and --dry-run is what keeps a row that passes from posting.
    const QStringList share{"--share", "--dry-run", "--norad-id", "99999", "--location", "1,1"};
    QTest::newRow("lower case") << import + QStringList{"--station", "dl1abc"} << QString() << "DL1ABC" << QString();
    // The blanks are two spaces in front and a tab behind: trimming is not limited to spaces.
    QTest::newRow("blanks around") << import + QStringList{"--station=  dl1abc\t"} << QString() << "DL1ABC"
                                   << QString();
    QTest::newRow("empty") << import + QStringList{"--station", ""} << QString() << QString()
                           << "--station needs a call sign";
    QTest::newRow("blanks only") << import + QStringList{"--station", "   "} << QString() << QString()
                                 << "--station needs a call sign";
    // The message quotes 'DL1 ABC' although dl1 abc was given: the check runs on the call sign
    // already trimmed and put in capitals.
    QTest::newRow("a blank inside") << import + QStringList{"--station", "dl1 abc"} << QString() << QString()
                                    << "--station 'DL1 ABC' holds a blank: a call sign is one word";
    QTest::newRow("another character")
        << share + QStringList{"--station", "DL1ABC;"} << QString() << QString()
        << "--station 'DL1ABC;' holds ';': a call sign is letters, digits, '/' and '-'";
    // Refused even though both values are the same: the options are counted, not compared.
    QTest::newRow("two --station") << import + QStringList{"--station", "DL1ABC", "--station=DL1ABC"} << QString()
                                   << QString() << "--station is given twice: a run has one call sign";
    QTest::newRow("none, --import") << import << QString() << QString()
                                    << "no call sign: give --station or set it in the window's Station settings";
    QTest::newRow("none, --share") << share << QString() << QString()
                                   << "no call sign: give --station or set it in the window's Station settings";
    QTest::newRow("stored in lower case with blanks around") << import << " dl1abc " << "DL1ABC" << QString();
    QTest::newRow("stored in lower case, --share") << share << "py2xyz" << "PY2XYZ" << QString();
    QTest::newRow("stored with a blank inside")
        << import << "DL1 ABC" << QString()
        << "the call sign 'DL1 ABC' in the window's Station settings holds a blank: a call sign is one word: give "
           "--station or correct it there";
    QTest::newRow("stored with a blank inside, --share")
        << share << "dl1 abc" << QString()
        << "the call sign 'DL1 ABC' in the window's Station settings holds a blank: a call sign is one word: give "
           "--station or correct it there";
    // The stored call sign would be an error by itself, but it is not held against a run that
    // brings its own.
    QTest::newRow("--station over a stored one that cannot be used")
        << import + QStringList{"--station", "PY2XYZ"} << "DL1 ABC" << "PY2XYZ" << QString();
}

// A call sign is trimmed and put in capitals, from --station as from the settings; one that
// cannot be used is a usage error before anything is imported or sent.
void ShareCliTest::callSigns()
{
    QFETCH(QStringList, args);
    QFETCH(QString, stored);
    QFETCH(QString, filedUnder);
    QFETCH(QString, error);

    station::StationSettings settings;
    settings.callSign = stored;
    // Stored in every row; where the column is empty this amounts to having no call sign set.
    station::StoreStationSettings(settings);
    const CliRun run = RunWith(ArgumentsOf({"--db", db_}, args, {dir_->write("pass.kss", Beacons(2))}));
    if (!error.isEmpty()) {
        CheckUsageErrorLines(run, {error});
        // Stricter than an empty archive: the run has to fail before it even creates the database
        // file.
        QVERIFY(!std::filesystem::exists(db_));
        return;
    }
    QCOMPARE(run.status, 0);
    QStringList stations;
    archive::Archive(db_).forEachFrame({}, [&stations](const archive::ArchivedFrame& frame) {
        stations << QString::fromStdString(std::string(frame.stations));
        return true;
    });
    // Two beacons with different numbers are two frames, each heard by this one station, so the
    // call sign is expected twice.
    QCOMPARE(stations, (QStringList{filedUnder, filedUnder}));
}

void ShareCliTest::missingSettingsSendAndImportNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("storedNoradId");
    QTest::addColumn<QStringList>("errors");

    const QString where = " or set it in the window's Station settings";
    // All missing settings are reported in one run, in a fixed order, not just the first one
    // found.
    QTest::newRow("nothing set") << QStringList{} << QString()
                                 << QStringList{"no NORAD ID: give --norad-id" + where,
                                        "no call sign: give --station" + where, "no location: give --location" + where};
    QTest::newRow("no NORAD ID") << QStringList{"--station", "PY2XYZ", "--location", "-33.4489,-70.6693"} << QString()
                                 << QStringList{"no NORAD ID: give --norad-id" + where};
    // The point 0,0 cannot be told from a location never set, so it is refused even when given as
    // an option.
    QTest::newRow("location 0,0") << QStringList{"--norad-id", "99999", "--station", "PY2XYZ", "--location",
        "0,0"} << QString() << QStringList{"no location (0,0 is taken for none): give --location" + where};
    // A stored value that is no number gets its own message with the value in it, not the one for
    // a missing NORAD ID.
    QTest::newRow("stored NORAD ID no number")
        << QStringList{"--station", "PY2XYZ", "--location", "1,1"} << QStringLiteral("ORVEX")
        << QStringList{"the NORAD ID 'ORVEX' in the window's Station settings is not a catalogue number from 1 to "
                       "2147483647: give --norad-id or correct it there"};
    QTest::newRow("server no web address")
        << QStringList{"--norad-id", "99999", "--station", "PY2XYZ", "--location", "1,1", "--server", "db.example"}
        << QString()
        << QStringList{"the server address 'db.example' is not an https:// or http:// address: give --server" + where};
}

void ShareCliTest::missingSettingsSendAndImportNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QString, storedNoradId);
    QFETCH(QStringList, errors);

    station::StationSettings stored;
    stored.noradId = storedNoradId;
    station::StoreStationSettings(stored);
    std::vector<std::string> arguments
        = ArgumentsOf({"--share", "--db", db_}, args, {dir_->write("pass.kss", Beacons(2))});
    // The second pass adds --dry-run to the same arguments: a dry run needs the same settings as a
    // real one and fails with the same lines.
    for (const bool dryRun : {false, true}) {
        if (dryRun)
            arguments.push_back("--dry-run");
        CheckUsageErrorLines(RunWith(arguments), errors);
    }
    // Nothing was imported either.
    QCOMPARE(archive::Archive(db_).counts().receptions, std::uint64_t{0});
}

// Frames with bytes below 0x10, a time of whole seconds and one whose record needed KISS
// escaping (0xDB 0xC0 in its milliseconds), and the hemispheres of a southern, western station.
void ShareCliTest::dryRunPrintsEachFormAsItIsPostedAndMarksNothing()
{
    // 19,408 ms after kFirstMs, so 09:41:42.000 becomes 09:42:01.408 in the second form.
    const std::int64_t escapedMs = 1'797'154'921'408; // 0x1A26EC7DBC0
    const std::string low = SatelliteFrame(std::string("\x01\x02\x0F", 3));
    const std::string trx = SatelliteFrame(TrxPayload(7));
    // Three frames, the last without a time: it is imported and counted as new, but never becomes
    // a form and shows up only in the line about receptions left out.
    const std::string capture = kiss::RawTimeRecord(kFirstMs) + kiss::FrameRecord(low)
        + kiss::EscapedTimeRecord(escapedMs) + kiss::FrameRecord(trx) + Untimed("Hello from orbit");
    const std::string path = dir_->write("pass.kss", capture);
    TelemetryServer server;
    QVERIFY(server.listen());

    // In order of time, with the colons of the time escaped as %3A. The signs of the coordinates
    // turn into hemisphere letters: -33.4489 is written 33.4489S and -70.6693 is written 70.6693W.
    const QStringList forms{
        QString::fromStdString("noradID=99999&source=PY2XYZ&timestamp=2026-12-13T09%3A41%3A42.000Z"
                               "&frame="
            + FrameHex(low) + "&locator=longLat&latitude=33.4489S&longitude=70.6693W&" + kVersionField),
        QString::fromStdString("noradID=99999&source=PY2XYZ&timestamp=2026-12-13T09%3A42%3A01.408Z&frame="
            + FrameHex(trx) + "&locator=longLat&latitude=33.4489S&longitude=70.6693W&" + kVersionField)};
    // The expected forms are built with FrameHex too, so a mistake in it would show on neither
    // side; these two checks pin its output. The payload bytes 1, 2 and 15 have to read 01020F,
    // each with its leading zero.
    QVERIFY(FrameHex(low).starts_with("86A240404040"));
    QVERIFY(FrameHex(low).ends_with("03F001020F"));
    // A dry run does import: the first run reports 3 new frames and the second 0. Both print the
    // same two forms, which shows that printing them did not mark them as sent.
    for (int run = 1; run <= 2; ++run) {
        const CliRun dry = RunWith(ShareArgs(db_, server.url(), {"--dry-run", path}));
        QCOMPARE(dry.status, 0);
        QCOMPARE(dry.out, Lines(forms));
        const std::string imported = run == 1 ? "3 new" : "0 new";
        QCOMPARE(dry.err,
            path + ": 3 satellite frames, " + imported
                + "\ndry run: 2 frames to share, nothing sent\n1 reception without a reception time was left out\n");
    }
    QCOMPARE(server.requests().size(), 0);

    // What it printed is what it sends.
    const CliRun sent = RunWith(ShareArgs(db_, server.url()));
    QCOMPARE(sent.status, 0);
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(QString(server.requests().at(0).body), forms.at(0));
    QCOMPARE(QString(server.requests().at(1).body), forms.at(1));
    QCOMPARE(sent.err,
        std::string(
            "shared 2 frames, 0 refused, 0 left for later\n1 reception without a reception time was left out\n"));

    // A northern, eastern station, for another satellite: everything is pending for it.
    std::vector<std::string> args = ShareArgs(db_, server.url(), {"--dry-run"});
    // These are positions in the list ShareArgs builds: 6 is the value of --norad-id and 10 that
    // of --location. They move if an argument is put in before them there.
    args[6] = "99998";
    args[10] = "51.5,0.1";
    const std::string north = RunWith(args).out;
    const QByteArray firstForm = QByteArray::fromStdString(north.substr(0, north.find('\n')));
    QCOMPARE(FormField(firstForm, "latitude") + ' ' + FormField(firstForm, "longitude"), std::string("51.5N 0.1E"));
}

void ShareCliTest::answers_data()
{
    // script holds the answers in order, the last one standing for all further requests: the first
    // row gives one answer for three beacons. posted lists the beacons as the server got them,
    // repeats included.
    QTest::addColumn<QList<Answer>>("script");
    QTest::addColumn<QList<int>>("posted");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("summary");

    QTest::newRow("201 stored") << QList<Answer>{Answer{}} << QList<int>{1, 2, 3} << 0
                                << QStringList{"shared 3 frames, 0 refused, 0 left for later"};
    // A 400 after a stored frame concerns that frame alone: the run goes on, counts it as refused
    // and ends with status 1. The refused one is beacon 2, received a minute after kFirstMs, hence
    // 09:42:42.
    QTest::newRow("400 refused with a reply")
        << QList<Answer>{Answer{}, Reply(400, "Bad Request", "{\"frame\": [\"Not a valid frame\"]}"), Answer{}}
        << QList<int>{1, 2, 3} << 1
        << QStringList{"shared 2 frames, 1 refused, 0 left for later",
               "first refused frame, received 2026-12-13T09:42:42.000Z: {\"frame\": [\"Not a valid frame\"]}"};
    // The same beacon is sent again before the next one, so 1 appears twice. A delay that ends
    // well is no failure: the status is 0 and nothing is counted as refused.
    QTest::newRow("503 once, then 201") << QList<Answer>{Reply(503, "Service Unavailable"), Answer{}}
                                        << QList<int>{1, 1, 2, 3} << 0
                                        << QStringList{"orvex-decode: the server answered 503 Service Unavailable; "
                                                       "sending again in 1 s",
                                               "shared 3 frames, 0 refused, 0 left for later"};
    // A 403 is taken to be about the settings, not the frame. Beacon 1 is therefore not counted as
    // refused but kept with the two that were never sent, which makes 3 left.
    QTest::newRow("403 stops the run")
        << QList<Answer>{Reply(403, "Forbidden", "{\"detail\": \"Not allowed.\"}")} << QList<int>{1} << 1
        << QStringList{"stopped: the server answered 403 Forbidden ({\"detail\": \"Not allowed.\"}): check the "
                       "server address, the NORAD ID and the call sign; the frames not sent are kept for later",
               "shared 0 frames, 0 refused, 3 left for later"};
}

void ShareCliTest::answers()
{
    QFETCH(QList<Answer>, script);
    QFETCH(QList<int>, posted);
    QFETCH(int, status);
    QFETCH(QStringList, summary);

    TelemetryServer server;
    QVERIFY(server.listen());
    server.setScript(script);
    const std::string path = dir_->write("pass.kss", Beacons(3));
    const CliRun run = RunWith(ShareArgs(db_, server.url(), {path}));
    // Compared before the status and the text, so that a failure shows first which beacons went
    // out.
    QCOMPARE(BeaconsPosted(server), posted);
    QCOMPARE(run.status, status);
    QCOMPARE(run.err, path + ": 3 satellite frames, 3 new\n" + Lines(summary));
}

void ShareCliTest::aSecondRunSendsNothingAndARefusedFrameNeverGoesAgain()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    server.setScript({Answer{}, Reply(400, "Bad Request", "no"), Answer{}});
    const std::string path = dir_->write("pass.kss", Beacons(3));
    QCOMPARE(RunWith(ShareArgs(db_, server.url(), {path})).status, 1);
    // The same capture given again, and under another name: nothing new, nothing sent.
    const std::string copy = dir_->write("copy.kss", Beacons(3));
    // What counts as new goes by the frames and their times, not by the file name: the copy adds
    // nothing to the archive.
    const CliRun again = RunWith(ShareArgs(db_, server.url(), {path, copy}));
    // The first run ended with 1 because of its refusal; a refusal settled in an earlier run does
    // not make this one fail.
    QCOMPARE(again.status, 0);
    QCOMPARE(again.err,
        path + ": 3 satellite frames, 0 new\n" + copy
            + ": 3 satellite frames, 0 new\nshared 0 frames, 0 refused, 0 left for later\n");
    QCOMPARE(BeaconsPosted(server), (QList<int>{1, 2, 3}));
}

// One wrong digit of the NORAD ID: the server refuses every frame with 400. The run stops at the
// third, asks to check the NORAD ID, and the whole backlog stays pending.
void ShareCliTest::aWrongNoradIdStopsTheRunAndRefusesNothing()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    // A single answer, repeated for every request: no frame is ever stored during this run.
    server.setScript({Reply(400, "Bad Request", "{\"noradID\": [\"Unknown satellite\"]}")});
    const std::string path = dir_->write("pass.kss", Beacons(5));
    std::vector<std::string> wrong = ShareArgs(db_, server.url(), {path});
    *std::find(wrong.begin(), wrong.end(), "99999") = "99998";
    const CliRun stopped = RunWith(wrong);
    QCOMPARE(stopped.status, 1);
    // The three refused frames are not counted as refused: with none stored before them, the 400s
    // are put down to the NORAD ID. All 5 stay pending, the three that were sent among them.
    QCOMPARE(stopped.err,
        path + ": 5 satellite frames, 5 new\n"
            + "stopped: the server refused the first 3 frames and stored none (the last: the server answered 400 Bad "
              "Request: {\"noradID\": [\"Unknown satellite\"]}): check the NORAD ID (--norad-id, or the "
              "window's Station settings); the frames not sent are kept for later\n"
              "shared 0 frames, 0 refused, 5 left for later\n");
    QCOMPARE(BeaconsPosted(server), (QList<int>{1, 2, 3}));

    // Nothing was refused for good under that NORAD ID either: once the server takes it (the
    // satellite entered), the same run sends the whole backlog.
    server.setScript({Answer{}});
    const CliRun again = RunWith(wrong);
    QCOMPARE(again.status, 0);
    QCOMPARE(again.err, path + ": 5 satellite frames, 0 new\nshared 5 frames, 0 refused, 0 left for later\n");
    // The list covers both runs: three attempts of the stopped one, then all five beacons from the
    // first on.
    QCOMPARE(BeaconsPosted(server), (QList<int>{1, 2, 3, 1, 2, 3, 4, 5}));
}

void ShareCliTest::a403StopsTheRunAndALaterRunFinishesIt()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    server.setScript({Answer{}, Reply(403, "Forbidden", "{\"detail\": \"Invalid source.\"}")});
    const std::string path = dir_->write("pass.kss", Beacons(3));
    const CliRun stopped = RunWith(ShareArgs(db_, server.url(), {path}));
    QCOMPARE(stopped.status, 1);
    // One stored, two left: beacon 2, which got the 403, and beacon 3, which was never sent.
    QCOMPARE(stopped.err,
        path + ": 3 satellite frames, 3 new\n"
            + "stopped: the server answered 403 Forbidden ({\"detail\": \"Invalid source.\"}): check the server "
              "address, the NORAD ID and the call sign; the frames not sent are kept for later\n"
              "shared 1 frame, 0 refused, 2 left for later\n");

    server.setScript({Answer{}});
    const CliRun later = RunWith(ShareArgs(db_, server.url()));
    QCOMPARE(later.status, 0);
    QCOMPARE(later.err, std::string("shared 2 frames, 0 refused, 0 left for later\n"));
    // Beacon 2 appears twice because the 403 left it pending. Beacon 1, stored in the first run,
    // does not come back.
    QCOMPARE(BeaconsPosted(server), (QList<int>{1, 2, 2, 3}));
}

// Another station's receptions in the same archive, the station's own frames without a time,
// and a frame both heard: each reception goes out with its own station's time, the frame's
// (the earliest) notwithstanding.
void ShareCliTest::sharesOnlyTheStationsOwnTimedReceptions()
{
    TelemetryServer server;
    QVERIFY(server.listen());
    // The other station hears beacons 1 and 2 three seconds early: beacon 2 at kFirstMs + 57,000
    // ms, against 60,000 ms in the capture of the station that shares.
    const std::string theirs = dir_->write("theirs.kss", Beacons(2, 1, kFirstMs - 3000));
    QCOMPARE(RunWith({"--import", "--station", "DL1ABC", "--db", db_, theirs}).status, 0);
    const std::string ours
        = dir_->write("ours.kss", Beacons(1, 2, kFirstMs + 60'000) + Untimed(TrxPayload(9)) + Untimed("Hi"));
    const CliRun run = RunWith(ShareArgs(db_, server.url(), {ours}));
    QCOMPARE(run.status, 0);
    // A single request: beacon 1 was heard by the other station only, and the frames without a
    // time cannot be dated. Beacon 2 goes out as 09:42:42.000, not with the other station's
    // 09:42:39.000.
    QCOMPARE(Posted(server),
        QStringList{
            QString::fromStdString("PY2XYZ 2026-12-13T09:42:42.000Z " + FrameHex(SatelliteFrame(TrxPayload(2))))});
    // Only 2 of the 3 frames are new, since beacon 2 is in the archive from the other station
    // already. Its reception by this station is recorded all the same, or there would be nothing
    // to share.
    QCOMPARE(run.err,
        ours
            + ": 3 satellite frames, 2 new\nshared 1 frame, 0 refused, 0 left for later\n2 receptions without a "
              "reception time were left out\n");
    // The frame both heard is dated by the earliest reception, the other station's.
    archive::FrameQuery query;
    query.kind = FrameKind::Trx;
    std::vector<std::int64_t> times;
    archive::Archive(db_).forEachFrame(query, [&times](const archive::ArchivedFrame& frame) {
        times.push_back(frame.timeMs);
        return true;
    });
    QVERIFY(std::find(times.begin(), times.end(), kFirstMs + 60'000 - 3000) != times.end());
}

void ShareCliTest::optionsOverTheStationSettingsWhichStayAsTheyWere()
{
    TelemetryServer stored;
    TelemetryServer given;
    // Two servers, so that the requests show which address a run used: the stored one or the one
    // given as an option.
    QVERIFY(stored.listen() && given.listen());
    station::StationSettings settings;
    settings.callSign = "QA1AAA";
    settings.latitude = 35.6;
    settings.longitude = 139.7;
    settings.noradId = "11111";
    settings.sharing = true;
    settings.server = QString::fromStdString(stored.url());
    settings.archive = QString::fromStdString(db_);
    station::StoreStationSettings(settings);
    const std::string file = config_.filePath("ORVEX/orvex-decoder.conf").toStdString();
    // The file is kept as text, so any rewriting by a run shows up at the end, even of a setting
    // this test does not look at.
    const std::string before = ReadFile(file);

    const std::string path = dir_->write("pass.kss", Beacons(1));
    // Neither --db nor --server is given: the archive, the address and all the fields of the form
    // have to come from the settings.
    QCOMPARE(RunWith({"--share", path}).status, 0);
    QCOMPARE(stored.requests().size(), 1);
    const QByteArray& body = stored.requests().front().body;
    QCOMPARE(FormField(body, "noradID") + ' ' + FormField(body, "source") + ' ' + FormField(body, "latitude") + ' '
            + FormField(body, "longitude"),
        std::string("11111 QA1AAA 35.6N 139.7E"));

    // For another target, all of it is pending still.
    QCOMPARE(RunWith({"--share", "--server", given.url(), "--norad-id", "99999", "--location", "-1,-2"}).status, 0);
    // The frame sent to the first server goes out again, because what was sent is recorded for
    // each server and NORAD ID. No capture and no --db are given, so it is read from the stored
    // archive.
    QCOMPARE(given.requests().size(), 1);
    const QByteArray& other = given.requests().front().body;
    // The call sign still comes from the settings, as --station was not given. A whole number of
    // degrees is written without decimals: -1 becomes 1S.
    QCOMPARE(FormField(other, "noradID") + ' ' + FormField(other, "source") + ' ' + FormField(other, "latitude"),
        std::string("99999 QA1AAA 1S"));
    QCOMPARE(ReadFile(file), before);
}

// Runs the tests with an event loop but without a window system. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(ShareCliTest)
#include "share_cli_test.moc"
