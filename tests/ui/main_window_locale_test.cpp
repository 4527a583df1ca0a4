// The reception time in the main window as the user's locale writes it, in its own characters, whatever
// the locale's character set; the capture's own texts stay Windows-1252 beside it.
#include "tests/support/locale_texts.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"
#include "tests/ui/program_under_test.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <clocale>

using namespace orvex;
using namespace orvex::test;

namespace {

constexpr std::int64_t kSeconds = kReceptionTime / 1000;
// Wednesday, 2026-09-30 09:41:26 UTC: the longest weekday and month names of English.
constexpr std::uint64_t kLongDateTime = 1790761286000;
constexpr QSize kClientSize(587, 535);
// A text stamp of the logger, with Windows-1252 0xB0 (the degree sign) where a blank would be.
const std::string kStamp = "2026-12-14 05:10:34.123\xB0UTC";

// Opens a capture of two frames, the first with a reception time in milliseconds and the second
// with a text stamp, and checks the reception time on each and on the first again: the locale's text, then
// the stamp as recorded, then the locale's text again.
void CheckReceptionTimeInTheCurrentLocale()
{
    const QString expected
        = QStringLiteral(" RX date: ") + QString::fromStdString(StrftimeAsUtf8(kSeconds)) + QStringLiteral(" UTC");
    const TempDir dir;
    const std::string path = dir.write("capture.kss",
        kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kTrxPayload) + kiss::TextTimeRecord(kStamp)
            + SatelliteRecord(kObcPayload));
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));
    auto* receptionTime = program.control<QLabel>(QStringLiteral("Label3"));

    QCOMPARE(receptionTime->text(), expected);
    // These texts fit the window's fixed layout, which stays as it is.
    QCOMPARE(program.mainWindow().centralWidget()->size(), kClientSize);
    QCOMPARE(program.control<QFrame>(QStringLiteral("Bevel1"))->geometry(), QRect(16, 48, 553, 473));
    QCOMPARE(program.control<QLineEdit>(QStringLiteral("Edit1"))->geometry(), QRect(16, 8, 553, 21));
    program.mainWindow().frameSelectorMoved(2);
    QCOMPARE(receptionTime->text(), QStringLiteral(" RX date: 2026-12-14 05:10:34.123°UTC"));
    program.mainWindow().frameSelectorMoved(1);
    QCOMPARE(receptionTime->text(), expected);
    QCOMPARE(program.messages().recorded(), QStringList());
}

// Fails unless the reception time shows its whole text at a readable size, inside the window and the display
// frame, clear of the controls around it.
void CheckReceptionTimeReadsWhole(ProgramUnderTest& program, const QString& text)
{
    auto* receptionTime = program.control<QLabel>(QStringLiteral("Label3"));
    QCOMPARE(receptionTime->text(), text);
    QVERIFY(receptionTime->isVisible());
    QVERIFY2(receptionTime->font().pointSizeF() >= 7, qPrintable(receptionTime->font().toString()));
    QVERIFY2(receptionTime->width() >= receptionTime->sizeHint().width(),
        qPrintable(
            QStringLiteral("%1 wide for %2").arg(receptionTime->width()).arg(receptionTime->sizeHint().width())));
    const QRect place = receptionTime->geometry();
    QVERIFY2(program.mainWindow().centralWidget()->rect().contains(place), qPrintable(text));
    QVERIFY2(program.control<QFrame>(QStringLiteral("Bevel1"))->geometry().contains(place), qPrintable(text));
    for (const char* neighbour : {"Label1", "Label2", "Label4", "UpDown1", "Edit1"}) {
        const QWidget* other = program.control<QWidget>(QString::fromLatin1(neighbour));
        QVERIFY2(!other->isVisible() || !other->geometry().intersects(place), neighbour);
    }
}

// Writes a capture whose first frame has a long reception time and whose second has a short
// text stamp, and returns its path.
std::string WriteLongAndShortStampCapture(const TempDir& dir)
{
    return dir.write("capture.kss",
        kiss::RawTimeRecord(kLongDateTime) + SatelliteRecord(kTrxPayload) + kiss::TextTimeRecord(kStamp)
            + SatelliteRecord(kObcPayload));
}

// Opens a capture whose first frame has a long reception time and whose second has a short text
// stamp, in the current locale, and checks the reception time on both.
void CheckLongReceptionTimeInTheCurrentLocale()
{
    const TempDir dir;
    const std::string path = WriteLongAndShortStampCapture(dir);
    ProgramUnderTest program(dir.path());
    program.mainWindow().show();
    program.openThroughMenu(ShownPath(path));
    CheckReceptionTimeReadsWhole(program,
        QStringLiteral(" RX date: ") + QString::fromStdString(StrftimeAsUtf8(kLongDateTime / 1000))
            + QStringLiteral(" UTC"));
    // A short text gives the window its usual size back.
    program.mainWindow().frameSelectorMoved(2);
    QCOMPARE(program.mainWindow().centralWidget()->size(), kClientSize);
    QCOMPARE(program.control<QFrame>(QStringLiteral("Bevel1"))->width(), 553);
    program.mainWindow().frameSelectorMoved(1);
    CheckReceptionTimeReadsWhole(program,
        QStringLiteral(" RX date: ") + QString::fromStdString(StrftimeAsUtf8(kLongDateTime / 1000))
            + QStringLiteral(" UTC"));
}

// Adds the column "locale" with a row for each of the locales.
template <typename Locales>
void AddLocaleRows(const Locales& locales)
{
    QTest::addColumn<QByteArray>("locale");
    for (const char* locale : locales)
        QTest::newRow(locale) << QByteArray(locale);
}

// Runs check with every category of the C locale set to the test row's "locale".
void CheckInTheRowsLocale(void (*check)())
{
    QFETCH(QByteArray, locale);
    const ScopedLocale set(locale.toStdString());
    QVERIFY2(set.ok(), set.message().c_str());
    check();
}

} // namespace

class TestMainWindowLocale : public QObject
{
    Q_OBJECT

private slots:
    void receptionTimeInTheLocaleSet_data();
    void receptionTimeInTheLocaleSet();
    void receptionTimeInTheEnvironmentsLocale_data();
    void receptionTimeInTheEnvironmentsLocale();
    void longReceptionTimeReadsWhole_data();
    void longReceptionTimeReadsWhole();
    void receptionTimeReadsWholeInEveryLocale();
    // Run by receptionTimeInTheEnvironmentsLocale in a child with LC_ALL set; here in the suite's locale.
    void receptionTimeInThisProcesssLocale();
};

void TestMainWindowLocale::receptionTimeInTheLocaleSet_data()
{
    AddLocaleRows(kReceptionTimeLocales);
}

void TestMainWindowLocale::receptionTimeInTheLocaleSet()
{
    CheckInTheRowsLocale(CheckReceptionTimeInTheCurrentLocale);
}

void TestMainWindowLocale::longReceptionTimeReadsWhole_data()
{
    // Their date and time run past the window's fixed layout: "Wednesday, September 30, 2026
    // 09:41:26 AM GMT UTC" in English, weekday and morning in the others.
    constexpr const char* kLongLocales[] = {"en_HK.UTF-8", "en_PH.UTF-8", "zh_HK.UTF-8", "ar_SA.UTF-8"};
    AddLocaleRows(kLongLocales);
}

void TestMainWindowLocale::longReceptionTimeReadsWhole()
{
    CheckInTheRowsLocale(CheckLongReceptionTimeInTheCurrentLocale);
}

// Every locale the system has, one window stepping between a long and a short reception time.
void TestMainWindowLocale::receptionTimeReadsWholeInEveryLocale()
{
    QProcess list;
    list.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    QVERIFY(list.waitForFinished(60000));
    const QStringList locales = QString::fromLatin1(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(locales.size() > 100, "the test set-up installs every locale (locales-all)");

    const TempDir dir;
    const std::string path = WriteLongAndShortStampCapture(dir);
    ProgramUnderTest program(dir.path());
    program.mainWindow().show();
    program.openThroughMenu(ShownPath(path));
    for (const QString& locale : locales) {
        const ScopedLocale set(locale.toStdString());
        if (!set.ok())
            continue;
        program.mainWindow().frameSelectorMoved(2);
        program.mainWindow().frameSelectorMoved(1);
        const std::string time = StrftimeAsUtf8(kLongDateTime / 1000);
        QVERIFY2(!time.starts_with("conversion failed"), qPrintable(locale));
        CheckReceptionTimeReadsWhole(
            program, QStringLiteral(" RX date: ") + QString::fromStdString(time) + QStringLiteral(" UTC"));
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("in ") + locale));
    }
}

void TestMainWindowLocale::receptionTimeInTheEnvironmentsLocale_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("LC_ALL=ja_JP.UTF-8") << QStringLiteral("LC_ALL") << QByteArray("ja_JP.UTF-8");
    QTest::newRow("LC_ALL=ja_JP.EUC-JP") << QStringLiteral("LC_ALL") << QByteArray("ja_JP.EUC-JP");
    // The time's character set apart from the one of the other categories.
    QTest::newRow("LANG=ja_JP.UTF-8 LC_TIME=ja_JP.EUC-JP") << QStringLiteral("LC_TIME") << QByteArray("ja_JP.EUC-JP");
}

void TestMainWindowLocale::receptionTimeInTheEnvironmentsLocale()
{
    QFETCH(QString, variable);
    QFETCH(QByteArray, locale);
    {
        const ScopedLocale installed(locale.toStdString());
        QVERIFY2(installed.ok(), installed.message().c_str());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LC_ALL"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8"));
    environment.insert(variable, QString::fromLatin1(locale));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("receptionTimeInThisProcesssLocale")});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
}

void TestMainWindowLocale::receptionTimeInThisProcesssLocale()
{
    // The program takes its locale from the environment as it starts; so did this process.
    const QByteArray wanted = qEnvironmentVariableIsEmpty("LC_ALL") ? qgetenv("LC_TIME") : qgetenv("LC_ALL");
    if (!wanted.isEmpty())
        QCOMPARE(QByteArray(std::setlocale(LC_TIME, nullptr)), wanted);
    CheckReceptionTimeInTheCurrentLocale();
}

QTEST_MAIN(TestMainWindowLocale)
#include "main_window_locale_test.moc"
