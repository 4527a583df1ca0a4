// The reception time in Label3 as the user's locale writes it, in its own characters, whatever
// the locale's character set; the capture's own texts stay Windows-1252 beside it.
#include "tests/support/locale_texts.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"
#include "tests/ui/program_under_test.h"

#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <clocale>

using namespace orvex;
using namespace orvex::test;

namespace {

constexpr std::int64_t kSeconds = kReceptionTime / 1000;
// A text stamp of the logger, with Windows-1252 0xB0 (the degree sign) where a blank would be.
const std::string kStamp = "2026-12-14 05:10:34.123\xB0UTC";

// Opens a capture of two frames, the first with a reception time in milliseconds and the second
// with a text stamp, and checks Label3 on each and on the first again: the locale's text, then
// the stamp as recorded, then the locale's text again.
void CheckLabel3InTheCurrentLocale()
{
    const QString expected
        = QStringLiteral(" RX date: ") + QString::fromStdString(StrftimeAsUtf8(kSeconds)) + QStringLiteral(" UTC");
    const TempDir dir;
    const std::string path = dir.write("capture.kss",
        kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kTrxPayload) + kiss::TextTimeRecord(kStamp)
            + SatelliteRecord(kObcPayload));
    ProgramUnderTest program(dir.path());
    program.openThroughMenu(ShownPath(path));
    auto* label3 = program.control<QLabel>(QStringLiteral("Label3"));

    QCOMPARE(label3->text(), expected);
    program.form1().UpDown1Click(2);
    QCOMPARE(label3->text(), QStringLiteral(" RX date: 2026-12-14 05:10:34.123°UTC"));
    program.form1().UpDown1Click(1);
    QCOMPARE(label3->text(), expected);
    QCOMPARE(program.messages().recorded(), QStringList());
}

} // namespace

class TestForm1Locale : public QObject
{
    Q_OBJECT

private slots:
    void label3InTheLocaleSet_data();
    void label3InTheLocaleSet();
    void label3InTheEnvironmentsLocale_data();
    void label3InTheEnvironmentsLocale();
    // Run by label3InTheEnvironmentsLocale in a child with LC_ALL set; here in the suite's locale.
    void label3InThisProcesssLocale();
};

void TestForm1Locale::label3InTheLocaleSet_data()
{
    QTest::addColumn<QByteArray>("locale");
    for (const char* locale : kReceptionTimeLocales)
        QTest::newRow(locale) << QByteArray(locale);
}

void TestForm1Locale::label3InTheLocaleSet()
{
    QFETCH(QByteArray, locale);
    const ScopedLocale set(locale.toStdString());
    QVERIFY2(set.ok(), set.message().c_str());
    CheckLabel3InTheCurrentLocale();
}

void TestForm1Locale::label3InTheEnvironmentsLocale_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("LC_ALL=ja_JP.UTF-8") << QStringLiteral("LC_ALL") << QByteArray("ja_JP.UTF-8");
    QTest::newRow("LC_ALL=ja_JP.EUC-JP") << QStringLiteral("LC_ALL") << QByteArray("ja_JP.EUC-JP");
    // The time's character set apart from the one of the other categories.
    QTest::newRow("LANG=ja_JP.UTF-8 LC_TIME=ja_JP.EUC-JP") << QStringLiteral("LC_TIME") << QByteArray("ja_JP.EUC-JP");
}

void TestForm1Locale::label3InTheEnvironmentsLocale()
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
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("label3InThisProcesssLocale")});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
}

void TestForm1Locale::label3InThisProcesssLocale()
{
    // The program takes its locale from the environment as it starts; so did this process.
    const QByteArray wanted = qEnvironmentVariableIsEmpty("LC_ALL") ? qgetenv("LC_TIME") : qgetenv("LC_ALL");
    if (!wanted.isEmpty())
        QCOMPARE(QByteArray(std::setlocale(LC_TIME, nullptr)), wanted);
    CheckLabel3InTheCurrentLocale();
}

QTEST_MAIN(TestForm1Locale)
#include "form1_locale_test.moc"
