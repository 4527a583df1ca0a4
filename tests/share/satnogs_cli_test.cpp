// orvex-decode --import-satnogs run in this process (RunCli) against the SatNOGS DB's stand-in on
// a loopback port: what it needs and says when something is missing, its end line, the archive it
// leaves (the CSV of the same receptions imported as captures), the settings it falls back to,
// and that the token shows nowhere.
#include "archive/archive.h"
#include "share/satnogs_token.h"
#include "share/telemetry_form.h"
#include "station/settings_store.h"
#include "station/station_settings.h"
#include "tests/archive/archive_fixture.h"
#include "tests/cli/cli_run.h"
#include "tests/share/cli_usage.h"
#include "tests/share/satnogs_db_server.h"
#include "tests/support/temp_dir.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <cstdlib>

using namespace orvex;
using namespace orvex::test;

namespace {

constexpr std::int64_t t0 = kPassStartMs;
const std::string kToken = "0123456789abcdef0123456789abcdef01234567";
const std::string kMessage = "Hello from ORVEX! 73";

// One reception as a station heard it. Rows() turns the list of these into database rows and
// Capture() turns it into capture files, so both ways into the archive start from the same data.
struct Heard
{
    std::string station;
    std::int64_t timeMs;
    std::string payload;
};

// Two stations whose receptions overlap, and the station QA1AAA's own, shared before; times with
// and without milliseconds.
const std::vector<Heard> kHeard{{"QA1AAA", t0, TrxPayload(1000)}, {"QA1AAA", t0 + 20000, kMessage},
    {"QA1AAA", t0 + 40000, ObcPayload(1040)}, {"QB2BBB", t0 - 1500, TrxPayload(1000)}, {"QB2BBB", t0 + 26000, kMessage},
    {"QB2BBB", t0 + 89907, TrxPayload(1090)}, {"QC3CCC", t0 + 807, TrxPayload(1000)},
    {"QC3CCC", t0 + 94907, ObcPayload(1095)}};

// Writes a time in the two forms the rows mix. The 24 characters of 1970-01-01T00:00:02.000Z have
// the fraction at 19 to 22 and the Z at 23: whole seconds lose the fraction (00:00:02Z), and
// others grow to six digits (.807 becomes .807000).
QString DbTimestamp(std::int64_t ms)
{
    std::string text = share::TimestampField(ms);
    if (ms % 1000 == 0)
        text.erase(19, 4);
    else
        text.insert(23, "000");
    return QString::fromStdString(text);
}

// Gives ten rows: the eight of kHeard, one of another satellite and one with a bad frame. The
// import must count the last two as skipped.
QList<QJsonObject> Rows()
{
    QList<QJsonObject> rows;
    for (const Heard& heard : kHeard) {
        // QB2BBB's frames are in lower-case hex and the others' in upper case, and each observer
        // has a locator after the call sign. Neither may show in the archive, which is later
        // compared with one made from captures.
        const QByteArray hex = QByteArray::fromStdString(SatelliteFrame(heard.payload)).toHex();
        rows.append(SatnogsDbServer::Row(QString::fromLatin1(heard.station == "QB2BBB" ? hex : hex.toUpper()),
            DbTimestamp(heard.timeMs), QString::fromStdString(heard.station + "-GG66rl")));
    }
    // A copy of the first row, so its satellite number is all that can get it skipped.
    QJsonObject other = rows.front();
    other["norad_cat_id"] = 11111;
    rows.append(other);
    // The space inside the hex is what makes this frame malformed; its time is a good one.
    rows.append(SatnogsDbServer::Row("86a2 40", DbTimestamp(t0), "QB2BBB-GG66"));
    return rows;
}

// Joins the station's timed records in the order of kHeard. A capture names no station here, so
// the caller has to give the same one with --station.
std::string Capture(const std::string& station)
{
    std::string bytes;
    for (const Heard& heard : kHeard) {
        if (heard.station == station)
            bytes += Timed(heard.timeMs, heard.payload);
    }
    return bytes;
}

} // namespace

// Each test, and each row of a data table, runs between init() and cleanup() with its own
// directory, archive path and token file. The settings directory is shared by the whole suite, so
// init() empties what earlier tests left in it.
class SatnogsCliTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void refusesWhatDoesNotGoTogether_data();
    void refusesWhatDoesNotGoTogether();
    void missingSettingsAskNothingAndMakeNoArchive_data();
    void missingSettingsAskNothingAndMakeNoArchive();
    void pullsIntoTheArchiveAsTheSameCapturesWouldAndASecondRunAddsNothing();
    void fallsBackToTheStationSettingsAndTheDefaultTokenFile();
    void aRefusedTokenExits1AndShowsNowhere();

private:
    // The arguments of a complete run, which needs nothing from the settings, the environment or
    // the default token file. Options in more go at the end.
    std::vector<std::string> args(const std::string& server, std::vector<std::string> more = {}) const
    {
        std::vector<std::string> all{
            "--import-satnogs", "--db", db_, "--server", server, "--norad-id", "99999", "--token-file", tokenFile_};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    QTemporaryDir config_;
    // Held by pointer so that init() can replace it: a new directory means no archive exists yet
    // at db_.
    std::unique_ptr<TempDir> dir_;
    std::string db_;
    std::string tokenFile_;
};

void SatnogsCliTest::initTestCase()
{
    // The station settings and token file of these tests, apart from every other test's; set
    // before Qt reads where they are.
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
}

void SatnogsCliTest::init()
{
    // Clears the three places a run can fall back to: stored settings, the token variable and the
    // default token file. Without this, a missing setting could be filled in by an earlier test
    // and the error cases would not fail.
    station::SettingsStore().clear();
    ::unsetenv("SATNOGS_DB_TOKEN");
    share::RemoveTokenFile(share::DefaultTokenPath());
    dir_ = std::make_unique<TempDir>();
    db_ = dir_->file("archive.sqlite");
    // The file ends in a newline, while the servers in these tests are given the token without
    // one, so reading the file has to drop it.
    tokenFile_ = dir_->write("token", kToken + "\n");
}

// A failed QVERIFY or QCOMPARE returns from the test at once, so the variable is unset here and
// not at the end of the test that sets it.
void SatnogsCliTest::cleanup()
{
    ::unsetenv("SATNOGS_DB_TOKEN");
}

// These rows name neither an archive nor a server: each run has to stop at its arguments.
void SatnogsCliTest::refusesWhatDoesNotGoTogether_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("with a capture") << QStringList{"--import-satnogs", "a.kss"}
                                    << "a capture file cannot be given with --import-satnogs";
    QTest::newRow("with --share") << QStringList{"--import-satnogs", "--share"}
                                  << "--import-satnogs cannot be used with --import, --forget, --share, --connect or --follow";
    QTest::newRow("with --csv") << QStringList{"--import-satnogs", "--csv", "trx"}
                                << "--import-satnogs cannot be used with --csv, --json or --archive";
    QTest::newRow("with --station") << QStringList{"--import-satnogs", "--station", "QA1AAA"}
                                    << "--station goes with --import, --share, --connect or --follow";
    QTest::newRow("with --location") << QStringList{"--import-satnogs", "--location", "1,1"}
                                     << "--location goes with --share";
    QTest::newRow("token file alone") << QStringList{"--token-file", "t", "a.kss"}
                                      << "--token-file goes with --import-satnogs";
    QTest::newRow("token file without a name") << QStringList{"--import-satnogs", "--token-file"}
                                               << "--token-file needs the file that holds the SatNOGS DB API token";
    // The range takes in --from and leaves out --to, so --from has to be the earlier of the two.
    QTest::newRow("from after to") << QStringList{"--import-satnogs", "--from", "2026-12-14", "--to", "2026-12-13"}
                                   << "--from 2026-12-14 is not before --to 2026-12-13: the range between them is empty";
    QTest::newRow("bad time") << QStringList{"--import-satnogs", "--from", "yesterday"}
                              << "--from takes a date (2026-12-13) or a UTC time (2026-12-13T09:41:42Z or "
                                 "2026-12-13T09:41:42.093Z), not 'yesterday'";
}

void SatnogsCliTest::refusesWhatDoesNotGoTogether()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    CheckUsageError(args, error);
}

// Qt Test calls this before init() has made the directory for the rows, so the paths are not known
// yet. TOKEN and MISSING are words that the test replaces with the paths of its own run.
void SatnogsCliTest::missingSettingsAskNothingAndMakeNoArchive_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("errors");
    const QString where = " or set it in the window's Station settings";
    QTest::newRow("no NORAD ID") << QStringList{"--token-file", "TOKEN"}
                                 << QStringList{"no NORAD ID: give --norad-id" + where};
    QTest::newRow("no token") << QStringList{"--norad-id", "99999"}
                              << QStringList{"no SatNOGS DB API token in "
                                     + QString::fromStdString(share::DefaultTokenPath())
                                     + ": put your token there (your SatNOGS DB profile page shows it), give "
                                       "--token-file FILE, or set SATNOGS_DB_TOKEN"};
    QTest::newRow("token file missing") << QStringList{"--norad-id", "99999", "--token-file", "MISSING"}
                                        << QStringList{"cannot read the token file 'MISSING': No such file or "
                                                       "directory"};
    QTest::newRow("server no web address")
        << QStringList{"--norad-id", "99999", "--token-file", "TOKEN", "--server", "db.example"}
        << QStringList{"the server address 'db.example' is not an https:// or http:// address: give --server" + where};
    QTest::newRow("plain http to another machine")
        << QStringList{"--norad-id", "99999", "--token-file", "TOKEN", "--server", "http://db.example/api/telemetry/"}
        << QStringList{"the server address 'http://db.example/api/telemetry/' is an http:// address, which would send "
                       "the API token unencrypted: an https:// address is needed: give --server"
            + where};
}

void SatnogsCliTest::missingSettingsAskNothingAndMakeNoArchive()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, errors);
    const QString missing = QString::fromStdString(dir_->file("missing"));
    std::vector<std::string> arguments{"--import-satnogs", "--db", db_};
    for (QString arg : args) {
        // The replacement is case-sensitive, so the option --token-file stays as it is while the
        // word TOKEN becomes a path.
        arg.replace("TOKEN", QString::fromStdString(tokenFile_)).replace("MISSING", missing);
        arguments.push_back(arg.toStdString());
    }
    QStringList expected;
    // Only MISSING is replaced in the expected text: the message about no token names the variable
    // SATNOGS_DB_TOKEN, which has to stay whole.
    for (const QString& error : errors)
        expected.append(QString(error).replace("MISSING", missing));
    CheckUsageErrorLines(RunWith(arguments), expected);
    // Opening an archive would create the file, so its absence shows that the run gave up before
    // that.
    QVERIFY(!QFile::exists(QString::fromStdString(db_)));
}

// Ten rows at three a page take four pages, so the run also has to follow the links to the next
// page.
void SatnogsCliTest::pullsIntoTheArchiveAsTheSameCapturesWouldAndASecondRunAddsNothing()
{
    SatnogsDbServer server(SatnogsDbServer::Shape::PageNumbers, 3);
    server.setToken(QByteArray::fromStdString(kToken));
    server.setRows(Rows());
    QVERIFY(server.listen());
    // The station's own capture, shared before: its receptions come back from the DB.
    QCOMPARE(
        RunWith({"--import", "--db", db_, "--station", "QA1AAA", dir_->write("own.kss", Capture("QA1AAA"))}).status, 0);

    // Eight good frames come back. Three are QA1AAA's, already in the archive from its own
    // capture, which leaves three of QB2BBB and two of QC3CCC as the five new ones.
    const CliRun first = RunWith(args(server.url()));
    QCOMPARE(first.status, 0);
    QCOMPARE(first.out, std::string());
    // Not a terminal: no progress line.
    QCOMPARE(first.err,
        std::string("SatNOGS DB: skipped 1 row of another satellite\n"
                    "SatNOGS DB: skipped 1 malformed row (a bad frame, time or observer)\n"
                    "SatNOGS DB: 8 frames, 5 new\n"));
    // Only the end is compared, because the lines about skipped rows come before it again.
    const CliRun second = RunWith(args(server.url()));
    QCOMPARE(second.status, 0);
    QVERIFY(second.err.ends_with("SatNOGS DB: 8 frames, 0 new\n"));

    const std::string captures = dir_->file("captures.sqlite");
    for (const std::string station : {"QA1AAA", "QB2BBB", "QC3CCC"})
        RunWith({"--import", "--db", captures, "--station", station, dir_->write(station + ".kss", Capture(station))});
    // The two archives were filled in different orders, one from pages with the newest first and
    // one station by station, yet the exports must be equal byte for byte.
    for (const std::string kind : {"trx", "obc", "messages"}) {
        const CliRun pulled = RunWith({"--csv", kind, "--archive", "--db", db_});
        const CliRun imported = RunWith({"--csv", kind, "--archive", "--db", captures});
        QCOMPARE(pulled.status, 0);
        QCOMPARE(pulled.out, imported.out);
    }
    // All three stations heard the payload of TrxPayload(1000) within about two seconds, and the
    // export lists them together. This also shows that the equal outputs above were not just both
    // empty.
    QVERIFY(RunWith({"--csv", "trx", "--archive", "--db", db_}).out.find("QA1AAA QB2BBB QC3CCC") != std::string::npos);

    // Nothing pulled is shared: a dry run of QA1AAA's sharing has its own three frames only.
    const CliRun dry = RunWith({"--share", "--dry-run", "--db", db_, "--server", server.url(), "--norad-id", "99999",
        "--station", "QA1AAA", "--location", "1,1"});
    QCOMPARE(dry.status, 0);
    // One line per body. QA1AAA's receptions came from its own capture first, and getting them
    // back from the database must not take them out of its sharing.
    QCOMPARE(std::count(dry.out.begin(), dry.out.end(), '\n'), 3);
    const CliRun other = RunWith({"--share", "--dry-run", "--db", db_, "--server", server.url(), "--norad-id", "99999",
        "--station", "QB2BBB", "--location", "1,1"});
    // QB2BBB's receptions are in this archive only because they were pulled, so there is nothing
    // of its own to share.
    QCOMPARE(other.out, std::string());
}

void SatnogsCliTest::fallsBackToTheStationSettingsAndTheDefaultTokenFile()
{
    SatnogsDbServer server(SatnogsDbServer::Shape::Cursor, 5);
    server.setToken(QByteArray::fromStdString(kToken));
    server.setRows(Rows());
    QVERIFY(server.listen());
    // The run below gives no archive, server, satellite number or token file, so each of these has
    // to come from what is stored here.
    station::StationSettings stored;
    stored.noradId = "99999";
    stored.server = QString::fromStdString(server.url());
    stored.archive = QString::fromStdString(db_);
    station::StoreStationSettings(stored);
    QCOMPARE(share::WriteTokenFile(share::DefaultTokenPath(), kToken), std::string());

    const CliRun run = RunWith({"--import-satnogs", "--to", "2026-12-13T09:42:00Z"});
    QCOMPARE(run.status, 0);
    // Up to 09:42:00 the server selects five rows: the receptions at t0 - 1500, t0 and t0 + 807,
    // and the two that are skipped. That leaves 3 frames; the next one, at t0 + 20000, is too
    // late.
    QVERIFY2(run.err.ends_with("SatNOGS DB: 3 frames, 3 new\n"), run.err.c_str());
    const QUrlQuery query(QUrl(QString::fromLatin1(server.requests().front().path)));
    QCOMPARE(query.queryItemValue("satellite"), QString("99999"));
    // --to is exclusive but the server's end is inclusive, so the run asks for one millisecond
    // less.
    QCOMPARE(query.queryItemValue("end"), QString("2026-12-13T09:41:59.999Z"));
    QCOMPARE(archive::Archive(db_).counts().receptions, std::uint64_t{3});

    // The variable comes before the default file.
    ::setenv("SATNOGS_DB_TOKEN", "from-the-variable", 1);
    const CliRun variable = RunWith({"--import-satnogs"});
    // The default file still holds the right token, so a refusal here means that the variable was
    // used instead.
    QCOMPARE(variable.status, 1);
    QCOMPARE(server.requests().last().headers.value("authorization"), QByteArray("Token from-the-variable"));
    // The settings keep no token.
    const QSettings settings = station::SettingsStore();
    for (const QString& key : settings.allKeys())
        QVERIFY(!settings.value(key).toString().contains(QString::fromStdString(kToken)));
}

// The server's 401 answer repeats the token it was sent. Comparing the whole of standard error
// shows that this text is not passed on to the user.
void SatnogsCliTest::aRefusedTokenExits1AndShowsNowhere()
{
    SatnogsDbServer server(SatnogsDbServer::Shape::PageNumbers);
    server.setToken("the-right-one");
    server.setRows(Rows());
    QVERIFY(server.listen());
    const CliRun run = RunWith(args(server.url()));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err,
        std::string("orvex-decode: stopped: the server answered 401 Unauthorized: the API token was refused; check it "
                    "on your SatNOGS DB profile page\nSatNOGS DB: 0 frames, 0 new\n"));
    // The server echoed it; the archive does not hold it either.
    QVERIFY(server.requests().size() == 1);
    QFile file(QString::fromStdString(db_));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Searches the raw bytes of the file, so the token would be found whichever table or column it
    // had been written to.
    QVERIFY(!file.readAll().contains(QByteArray::fromStdString(kToken)));
}

QTEST_GUILESS_MAIN(SatnogsCliTest)
#include "satnogs_cli_test.moc"
