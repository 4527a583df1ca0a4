// The "Station…" dialog and the Maidenhead locator.
#include "tests/ui/station_test.h"

#include "archive/archive.h"
#include "cli/options.h"
#include "cli/share_mode.h"
#include "share/satnogs_token.h"
#include "station/maidenhead.h"
#include "station/station_settings.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/program_under_test.h"
#include "tests/ui/station_fixture.h"
#include "ui/file_dialogs.h"
#include "ui/station/share_run.h"
#include "ui/station/station_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <sstream>
#include <sys/stat.h>

using namespace orvex;
using namespace orvex::test;

void TestStation::initTestCase()
{
    UseOwnSettings();
    UseOwnTokenFolder();
}

void TestStation::init()
{
    ClearSettings();
    QFile::remove(QString::fromStdString(UseOwnTokenFolder()));
}

void TestStation::locatorNamesTheCentreOfItsSquare_data()
{
    QTest::addColumn<QString>("locator");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");

    QTest::newRow("square of 2 by 1 degrees") << "JN58" << true << 48.5 << 11.0;
    QTest::newRow("subsquare, as amateurs write it") << "FN31pr" << true << 41.729167 << -72.708333;
    QTest::newRow("letters in any case, blanks around") << " fn31PR " << true << 41.729167 << -72.708333;
    QTest::newRow("extended square") << "FN31pr42" << true << 41.71875 << -72.7125;
    QTest::newRow("south-west corner of the world") << "AA00aa" << true << -89.979167 << -179.958333;
    QTest::newRow("north-east corner of the world") << "RR99xx" << true << 89.979167 << 179.958333;
    QTest::newRow("field letter past R") << "SN58" << false << 0.0 << 0.0;
    QTest::newRow("subsquare letter past X") << "JN58yd" << false << 0.0 << 0.0;
    QTest::newRow("digits where letters go") << "58JN" << false << 0.0 << 0.0;
    QTest::newRow("odd length") << "JN58t" << false << 0.0 << 0.0;
    QTest::newRow("too long") << "JN58td25x" << false << 0.0 << 0.0;
    QTest::newRow("empty") << "" << false << 0.0 << 0.0;
}

void TestStation::locatorNamesTheCentreOfItsSquare()
{
    QFETCH(QString, locator);
    QFETCH(bool, valid);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    const std::optional<station::GeoPosition> position = station::PositionOfLocator(locator);
    QCOMPARE(position.has_value(), valid);
    if (!valid)
        return;
    QVERIFY2(std::abs(position->latitude - latitude) < 1e-6, qPrintable(QString::number(position->latitude, 'f', 7)));
    QVERIFY2(
        std::abs(position->longitude - longitude) < 1e-6, qPrintable(QString::number(position->longitude, 'f', 7)));
}

void TestStation::positionGivesItsSubsquare_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("locator");

    QTest::newRow("Newington, Connecticut") << 41.714775 << -72.727260 << "FN31pr";
    QTest::newRow("Munich") << 48.1375 << 11.575 << "JN58sd";
    QTest::newRow("Santiago de Chile, south and west") << -33.4489 << -70.6693 << "FF46pn";
    QTest::newRow("zero, zero") << 0.0 << 0.0 << "JJ00aa";
    QTest::newRow("north pole on the date line stays in the last square") << 90.0 << 180.0 << "RR99xx";
    QTest::newRow("south pole") << -90.0 << -180.0 << "AA00aa";
}

void TestStation::positionGivesItsSubsquare()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, locator);
    QCOMPARE(station::LocatorOf({latitude, longitude}), locator);
    // The centre of that subsquare gives it back.
    QCOMPARE(station::LocatorOf(*station::PositionOfLocator(locator)), locator);
}

void TestStation::freshStationHasTheDefaults()
{
    StationDialogUnderTest station;
    QVERIFY(station.control<QRadioButton>(QStringLiteral("archiveDefault"))->isChecked());
    QVERIFY(station.control<QRadioButton>(QStringLiteral("archiveDefault"))
                ->text()
                .endsWith(QString::fromStdString(archive::DefaultArchivePath())));
    QVERIFY(!station.control<QLineEdit>(QStringLiteral("archivePath"))->isEnabled());
    QVERIFY(station.control<QCheckBox>(QStringLiteral("keepReceivedFrames"))->isChecked());
    QVERIFY(!station.control<QCheckBox>(QStringLiteral("sharing"))->isChecked());
    QCOMPARE(station.control<QLineEdit>(QStringLiteral("server"))->text(),
        QStringLiteral("https://db.satnogs.org/api/telemetry/"));
    // Sharing's own buttons: "Share now…".
    QVERIFY(station.dialog.shareActions() != nullptr);
    QCOMPARE(station.control<QPushButton>(QStringLiteral("shareNow"))->text(), QStringLiteral("Share no&w…"));

    // OK on the defaults stores them as the command line reads them.
    station.pressOk();
    QCOMPARE(station.dialog.result(), int(QDialog::Accepted));
    const station::StationSettings stored = station::LoadStationSettings();
    QCOMPARE(stored.archive, QString());
    QVERIFY(stored.keepReceivedFrames);
    QVERIFY(!stored.sharing);
    QCOMPARE(stored.server, QString());
    QVERIFY(!stored.latitude.has_value());
}

void TestStation::valuesAreStoredAndReadBack()
{
    const TempDir dir;
    const QString archive = QString::fromStdString(dir.file("station.sqlite"));
    {
        StationDialogUnderTest station;
        station.type(QStringLiteral("callSign"), QStringLiteral(" dl1abc-7 "));
        station.type(QStringLiteral("latitude"), QStringLiteral("33.4489 S"));
        station.type(QStringLiteral("longitude"), QStringLiteral("-70,6693"));
        station.click(QStringLiteral("archiveFile"));
        station.type(QStringLiteral("archivePath"), archive);
        station.click(QStringLiteral("keepReceivedFrames"));
        station.type(QStringLiteral("noradId"), QStringLiteral("99x123"));
        station.click(QStringLiteral("sharing"));
        station.type(QStringLiteral("server"), QStringLiteral("http://127.0.0.1:8080/api/telemetry/"));
        station.pressOk();
        QCOMPARE(station.problem(), QString());
        QCOMPARE(station.dialog.result(), int(QDialog::Accepted));
    }
    const station::StationSettings stored = station::LoadStationSettings();
    QCOMPARE(stored.callSign, QStringLiteral("DL1ABC-7"));
    QCOMPARE(*stored.latitude, -33.4489);
    QCOMPARE(*stored.longitude, -70.6693);
    QCOMPARE(stored.archive, archive);
    QVERIFY(!stored.keepReceivedFrames);
    // The field takes digits only.
    QCOMPARE(stored.noradId, QStringLiteral("99123"));
    QVERIFY(stored.sharing);
    QCOMPARE(stored.server, QStringLiteral("http://127.0.0.1:8080/api/telemetry/"));

    // The next time the dialog shows what was stored.
    StationDialogUnderTest again;
    QCOMPARE(again.text(QStringLiteral("callSign")), QStringLiteral("DL1ABC-7"));
    QCOMPARE(again.text(QStringLiteral("latitude")), QStringLiteral("-33.4489"));
    QCOMPARE(again.text(QStringLiteral("longitude")), QStringLiteral("-70.6693"));
    QCOMPARE(again.text(QStringLiteral("locator")), QStringLiteral("FF46pn"));
    QVERIFY(again.control<QRadioButton>(QStringLiteral("archiveFile"))->isChecked());
    QCOMPARE(again.text(QStringLiteral("archivePath")), archive);
    QVERIFY(!again.control<QCheckBox>(QStringLiteral("keepReceivedFrames"))->isChecked());
    QCOMPARE(again.text(QStringLiteral("noradId")), QStringLiteral("99123"));
    QVERIFY(again.control<QCheckBox>(QStringLiteral("sharing"))->isChecked());
    QCOMPARE(again.text(QStringLiteral("server")), QStringLiteral("http://127.0.0.1:8080/api/telemetry/"));
}

void TestStation::locatorFillsLatitudeAndLongitude()
{
    StationDialogUnderTest station;
    station.type(QStringLiteral("locator"), QStringLiteral("JN58td"));
    QCOMPARE(station.text(QStringLiteral("latitude")), QStringLiteral("48.14583"));
    QCOMPARE(station.text(QStringLiteral("longitude")), QStringLiteral("11.625"));
    // A locator being typed leaves the place alone until it is one.
    station.type(QStringLiteral("locator"), QStringLiteral("FN3"));
    QCOMPARE(station.text(QStringLiteral("latitude")), QStringLiteral("48.14583"));
    // Typing the place shows its subsquare.
    station.type(QStringLiteral("latitude"), QStringLiteral("41.714775"));
    station.type(QStringLiteral("longitude"), QStringLiteral("-72.72726"));
    QCOMPARE(station.text(QStringLiteral("locator")), QStringLiteral("FN31pr"));
    station.pressOk();
    QCOMPARE(*station::LoadStationSettings().latitude, 41.714775);
}

void TestStation::callSignsAreTakenAsTheCommandLineTakesThem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("problem");
    QTest::newRow("lower case") << "dl1abc"
                                << "DL1ABC" << QString();
    QTest::newRow("blanks around") << "  dl1abc/p  "
                                   << "DL1ABC/P" << QString();
    QTest::newRow("empty: no call sign") << ""
                                         << "" << QString();
    QTest::newRow("blanks only: no call sign") << "   "
                                               << "" << QString();
    QTest::newRow("a blank inside") << " dl1 abc" << QString()
                                    << "The call sign 'DL1 ABC' holds a blank: a call sign is one word.";
}

// The rule of --station (see tests/share/share_cli_test.cpp): trimmed, in capitals, one word.
void TestStation::callSignsAreTakenAsTheCommandLineTakesThem()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, problem);
    StationDialogUnderTest station;
    station.type(QStringLiteral("callSign"), typed);
    station.pressOk();
    QCOMPARE(station.problem(), problem);
    if (!problem.isEmpty()) {
        QVERIFY(!StoredSettingsExist());
        return;
    }
    QCOMPARE(station.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(station::LoadStationSettings().callSign, stored);
}

void TestStation::problemsAreNamedAndNothingIsStored_data()
{
    QTest::addColumn<QStringList>("typed"); // field=text, or a control to click
    QTest::addColumn<QString>("problem");

    QTest::newRow("call sign with a blank")
        << QStringList{"callSign=DL1 ABC"} << "The call sign 'DL1 ABC' holds a blank: a call sign is one word.";
    QTest::newRow("call sign with other characters") << QStringList{
        "callSign=DL1ABC;"} << "The call sign 'DL1ABC;' holds ';': a call sign is letters, digits, '/' and '-'.";
    QTest::newRow("call sign too long for a server")
        << QStringList{"callSign=" + QString(46, u'A')} << "The call sign is 46 characters long; at most 45 are taken.";
    QTest::newRow("latitude not a number") << QStringList{"latitude=north",
        "longitude=11"} << "The latitude 'north' is not a number of degrees, e.g. 48.1375 or -33.4489.";
    QTest::newRow("latitude out of range") << QStringList{"latitude=90.5",
        "longitude=11"} << "The latitude 90.5 is out of range: it goes from -90 (south) to 90 (north).";
    QTest::newRow("longitude out of range, west") << QStringList{"latitude=48",
        "longitude=180.1 W"} << "The longitude 180.1 W is out of range: it goes from -180 (west) to 180 (east).";
    QTest::newRow("south said twice") << QStringList{"latitude=-33 S", "longitude=-70"}
                                      << "The latitude '-33 S' is not a number of degrees, e.g. 48.1375 or -33.4489.";
    QTest::newRow("latitude without longitude")
        << QStringList{"latitude=48.1"} << "Give the longitude as well as the latitude, or neither.";
    QTest::newRow("locator that is none")
        << QStringList{"locator=JN5X"}
        << "'JN5X' is not a Maidenhead locator: two letters A to R, two digits, then optionally two letters A to X and "
           "two digits (e.g. JN58td).";
    QTest::newRow("SQLite file not chosen")
        << QStringList{"archiveFile"} << "Choose the SQLite file of the archive, or the default archive.";
    QTest::newRow("SQLite file in a missing folder")
        << QStringList{"archiveFile", "archivePath=/nonexistent-orvex/archive.sqlite"}
        << "The folder '/nonexistent-orvex' of the archive file does not exist.";
    QTest::newRow("SQLite file that is a folder")
        << QStringList{"archiveFile", "archivePath=/tmp"} << "'/tmp' is a folder: the archive is a file.";
    QTest::newRow("PostgreSQL without a URI")
        << QStringList{"archivePostgres", "archiveUri=db.example.org"}
        << "A PostgreSQL archive is given as a URI: postgresql://user@host/database (or postgres://…).";
    QTest::newRow("server that is no web address")
        << QStringList{"server=ftp://db.example.org/"}
        << "The server 'ftp://db.example.org/' is not a web address: it starts with https:// and a host, e.g. "
           "https://db.satnogs.org/api/telemetry/";
    QTest::newRow("sharing without a NORAD ID") << QStringList{"sharing"} << "Sharing needs the satellite's NORAD ID.";
    QTest::newRow("sharing without a call sign")
        << QStringList{"sharing", "noradId=99999"} << "Sharing needs the station's call sign.";
    QTest::newRow("sharing from nowhere") << QStringList{"sharing", "noradId=99999",
        "callSign=DL1ABC"} << "Sharing needs the station's latitude and longitude (0, 0 counts as none).";
    QTest::newRow("sharing from 0, 0") << QStringList{"sharing", "noradId=99999", "callSign=DL1ABC", "latitude=0",
        "longitude=0"} << "Sharing needs the station's latitude and longitude (0, 0 counts as none).";
}

void TestStation::problemsAreNamedAndNothingIsStored()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, problem);
    StationDialogUnderTest station;
    // Nothing shows until OK is pressed.
    for (const QString& step : typed) {
        const qsizetype equals = step.indexOf(QLatin1Char('='));
        if (equals < 0)
            station.click(step);
        else
            station.type(step.left(equals), step.mid(equals + 1));
    }
    QCOMPARE(station.problem(), QString());
    station.pressOk();
    QCOMPARE(station.problem(), problem);
    QVERIFY(station.dialog.isVisible());
    QVERIFY(!StoredSettingsExist());

    // Once fixed, the message goes as the field is edited.
    const QString firstStep = typed.constFirst();
    if (firstStep.startsWith(QLatin1String("callSign="))) {
        station.type(QStringLiteral("callSign"), QStringLiteral("DL1ABC"));
        QCOMPARE(station.problem(), QString());
    }
}

void TestStation::noradIdsAreTakenAsEachProgramTakesThem_data()
{
    QTest::addColumn<QString>("kept"); // as the settings file holds it
    QTest::addColumn<QString>("okProblem"); // what OK says with sharing on, empty when it stores
    QTest::addColumn<QString>("missing"); // what "Share now…" finds missing
    QTest::addColumn<QString>("commandLine"); // the NORAD ID the command line shares with, or what it says

    const QString needed = QStringLiteral("Sharing needs the satellite's NORAD ID.");
    const auto notCatalogue = [](const char* kept) {
        return QStringLiteral("the NORAD ID '%1' in the window's Station settings is not a catalogue number from 1 "
                              "to 2147483647")
            .arg(QLatin1String(kept));
    };
    const auto correct
        = [&](const char* kept) { return notCatalogue(kept) + QStringLiteral(": correct it in Station…"); };
    const auto refused = [&](const char* kept) {
        return QStringLiteral("orvex-decode: ") + notCatalogue(kept)
            + QStringLiteral(": give --norad-id or correct it there");
    };
    const QString none
        = QStringLiteral("orvex-decode: no NORAD ID: give --norad-id or set it in the window's Station settings");

    QTest::newRow("none") << "" << needed << "no NORAD ID: set the NORAD ID in Station…" << none;
    QTest::newRow("0") << "0" << needed << correct("0") << refused("0");
    QTest::newRow("zeros") << "000" << needed << correct("000") << refused("000");
    QTest::newRow("1") << "1" << QString() << QString() << "1";
    QTest::newRow("leading zeros") << "007" << QString() << QString() << "7";
    QTest::newRow("largest catalogue number") << "2147483647" << QString() << QString() << "2147483647";
    // The window keeps a number past the catalogue; sharing asks to correct it.
    QTest::newRow("past the catalogue") << "2147483648" << QString() << correct("2147483648") << refused("2147483648");
    QTest::newRow("past 32 bits") << "4294967296" << QString() << correct("4294967296") << refused("4294967296");
    QTest::newRow("largest of 64 bits") << "18446744073709551615" << QString() << correct("18446744073709551615")
                                        << refused("18446744073709551615");
    QTest::newRow("past 64 bits") << "18446744073709551616" << needed << correct("18446744073709551616")
                                  << refused("18446744073709551616");
    QTest::newRow("signed") << "+5" << QString() << correct("+5") << refused("+5");
    QTest::newRow("negative") << "-1" << needed << correct("-1") << refused("-1");
    QTest::newRow("a name") << "ORVEX" << needed << correct("ORVEX") << refused("ORVEX");
}

// A NORAD ID the settings file keeps, which the field's validator would not let be typed: OK
// with sharing on, "Share now…" and the command line each take it as the row says.
void TestStation::noradIdsAreTakenAsEachProgramTakesThem()
{
    QFETCH(QString, kept);
    QFETCH(QString, okProblem);
    QFETCH(QString, missing);
    QFETCH(QString, commandLine);
    station::StationSettings settings;
    settings.callSign = QStringLiteral("DL1ABC");
    settings.latitude = 48.1375;
    settings.longitude = 11.575;
    settings.noradId = kept;
    settings.sharing = true;
    station::StoreStationSettings(settings);

    StationDialogUnderTest station;
    QCOMPARE(station.text(QStringLiteral("noradId")), kept);
    station.pressOk();
    QCOMPARE(station.problem(), okProblem);
    QCOMPARE(station.dialog.isVisible(), !okProblem.isEmpty());
    QCOMPARE(station::LoadStationSettings().noradId, kept);

    QCOMPARE(ui::ShareNowSettingsOf(station::LoadStationSettings()).missing.join(QLatin1Char('\n')), missing);

    std::ostringstream err;
    const std::optional<share::ShareSettings> shared = cli::SharingSettingsOf(cli::Options{}, err);
    const QString said = QString::fromStdString(err.str());
    QCOMPARE(shared ? QString::number(*shared->noradId) : said.section(QLatin1Char('\n'), 0, 0), commandLine);
}

// The API token goes to its file (mode 0600) on OK, only when one was typed; the dialog says
// whether one is set and never shows it again, and the settings never hold it.
void TestStation::apiTokenIsWrittenOnOkAndNeverShownAgain()
{
    const std::string path = UseOwnTokenFolder();
    const QString token = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    const auto state
        = [](StationDialogUnderTest& station) { return station.control<QLabel>(QStringLiteral("tokenState"))->text(); };
    {
        StationDialogUnderTest station;
        QCOMPARE(station.control<QLineEdit>(QStringLiteral("apiToken"))->echoMode(), QLineEdit::Password);
        QCOMPARE(state(station), QStringLiteral("No token set: it is on your SatNOGS DB profile page."));
        QVERIFY(!station.control<QPushButton>(QStringLiteral("removeToken"))->isEnabled());
        station.type(QStringLiteral("apiToken"), QStringLiteral("  ") + token + QStringLiteral("\t"));
        QCOMPARE(state(station), QStringLiteral("OK stores this token."));
        station.pressOk();
        QCOMPARE(station.problem(), QString());
        QCOMPARE(station.dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(share::ReadTokenFile(path).token, std::optional<std::string>(token.toStdString()));
    struct stat written
    {
    };
    QCOMPARE(::stat(path.c_str(), &written), 0);
    QCOMPARE(written.st_mode & 07777, mode_t{0600});
    QVERIFY(!SettingsFileText().contains(token));
    QVERIFY(!SettingsFileText().isEmpty());

    {
        // Opened again: the field is empty, the note says a token is set; OK keeps it as it was.
        StationDialogUnderTest station;
        QCOMPARE(station.text(QStringLiteral("apiToken")), QString());
        QCOMPARE(state(station), QStringLiteral("A token is set; typing one replaces it."));
        for (const QLabel* label : station.dialog.findChildren<QLabel*>())
            QVERIFY(!label->text().contains(token));
        station.pressOk();
    }
    QCOMPARE(share::ReadTokenFile(path).token, std::optional<std::string>(token.toStdString()));
    {
        // Typed and cancelled: nothing is written. A token of two words is refused.
        StationDialogUnderTest station;
        station.type(QStringLiteral("apiToken"), QStringLiteral("other"));
        station.dialog.reject();
    }
    QCOMPARE(share::ReadTokenFile(path).token, std::optional<std::string>(token.toStdString()));
    {
        StationDialogUnderTest station;
        station.type(QStringLiteral("apiToken"), QStringLiteral("0123 4567"));
        station.pressOk();
        QCOMPARE(station.problem(),
            QStringLiteral(
                "The API token is one word, without blanks: copy it again from your SatNOGS DB profile page."));
        QVERIFY(station.dialog.isVisible());
    }
    QCOMPARE(share::ReadTokenFile(path).token, std::optional<std::string>(token.toStdString()));
    {
        // "Remove token" takes it away on OK.
        StationDialogUnderTest station;
        station.control<QPushButton>(QStringLiteral("removeToken"))->click();
        QCOMPARE(state(station), QStringLiteral("The token is removed when OK is pressed."));
        QVERIFY(QFileInfo::exists(QString::fromStdString(path)));
        station.pressOk();
        QCOMPARE(station.problem(), QString());
    }
    QVERIFY(!QFileInfo::exists(QString::fromStdString(path)));
    {
        StationDialogUnderTest station;
        QCOMPARE(state(station), QStringLiteral("No token set: it is on your SatNOGS DB profile page."));
    }

    // A token that cannot be written is said so; the dialog stays open and stores nothing.
    const TempDir dir;
    const std::string notFolder = dir.write("config", "a file");
    const ScopedEnvironment config("XDG_CONFIG_HOME", notFolder);
    ClearSettings();
    StationDialogUnderTest station;
    QCOMPARE(state(station),
        QStringLiteral("cannot read the token file '%1/orvex/satnogs-db-token': Not a directory")
            .arg(QString::fromStdString(notFolder)));
    station.type(QStringLiteral("apiToken"), token);
    station.pressOk();
    QCOMPARE(station.problem(),
        QStringLiteral("The API token was not stored: cannot make the folder of the token file "
                       "'%1/orvex/satnogs-db-token': Not a directory.")
            .arg(QString::fromStdString(notFolder)));
    QVERIFY(station.dialog.isVisible());
    QVERIFY(!StoredSettingsExist());
}

void TestStation::passwordIsTakenOutOfTheUri()
{
    StationDialogUnderTest station;
    station.click(QStringLiteral("archivePostgres"));
    station.type(
        QStringLiteral("archiveUri"), QStringLiteral("postgresql://orvex:s3cret@db.example.org/orvex?sslmode=require"));
    QCOMPARE(station.text(QStringLiteral("archiveUri")),
        QStringLiteral("postgresql://orvex@db.example.org/orvex?sslmode=require"));
    QVERIFY(station.control<QLabel>(QStringLiteral("passwordNotice"))
                ->text()
                .startsWith(QStringLiteral(
                    "The password was taken out of the URI. A password is never kept here: the settings file is "
                    "plain text. Put it in ~/.pgpass, or in the file that PGPASSFILE names.")));
    // Every line of it shows: the label is as tall as its wrapped text at the dialog's own size.
    auto* notice = station.control<QLabel>(QStringLiteral("passwordNotice"));
    QApplication::processEvents();
    QVERIFY2(notice->height() >= notice->heightForWidth(notice->width()),
        qPrintable(QStringLiteral("%1 px tall, its text needs %2")
                       .arg(notice->height())
                       .arg(notice->heightForWidth(notice->width()))));
    // OK stops once, so that the notice is read; the second stores the URI without the password.
    station.pressOk();
    QVERIFY(station.dialog.isVisible());
    QVERIFY(!StoredSettingsExist());
    station.pressOk();
    QVERIFY(!station.dialog.isVisible());
    QCOMPARE(station::LoadStationSettings().archive,
        QStringLiteral("postgresql://orvex@db.example.org/orvex?sslmode=require"));

    // A password parameter goes once the next parameter starts, or at OK when it is the last.
    StationDialogUnderTest again;
    again.type(QStringLiteral("archiveUri"),
        QStringLiteral("postgres://db.example.org/orvex?password=s3cret&sslmode=verify-full"));
    QCOMPARE(again.text(QStringLiteral("archiveUri")),
        QStringLiteral("postgres://db.example.org/orvex?sslmode=verify-full"));
    again.type(QStringLiteral("archiveUri"),
        QStringLiteral("postgres://db.example.org/orvex?sslmode=verify-full&password=s3cret"));
    again.pressOk();
    QCOMPARE(again.text(QStringLiteral("archiveUri")),
        QStringLiteral("postgres://db.example.org/orvex?sslmode=verify-full"));
    again.pressOk();
    QCOMPARE(
        station::LoadStationSettings().archive, QStringLiteral("postgres://db.example.org/orvex?sslmode=verify-full"));
    QVERIFY(!SettingsFileText().contains(QStringLiteral("s3cret")));
}

void TestStation::menuOpensTheDialogAndBrowseChoosesAFile()
{
    const TempDir dir;
    ProgramUnderTest program(dir.path());
    program.mainWindow().findChild<ui::ArchiveFileDialog*>()->setNextAnswer(
        QString::fromStdString(dir.file("chosen.sqlite")));
    program.choose(QStringLiteral("Station1"));
    auto* dialog = program.mainWindow().findChild<ui::StationDialog*>();
    QVERIFY(dialog != nullptr);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QTest::mouseClick(dialog->findChild<QRadioButton*>(QStringLiteral("archiveFile")), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("archiveBrowse")), Qt::LeftButton);
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("archivePath"))->text(),
        QString::fromStdString(dir.file("chosen.sqlite")));
    dialog->accept();
    QCOMPARE(station::LoadStationSettings().archive, QString::fromStdString(dir.file("chosen.sqlite")));
    // The dialog goes once closed.
    QTRY_VERIFY(program.mainWindow().findChild<ui::StationDialog*>() == nullptr);
}

QTEST_MAIN(TestStation)
