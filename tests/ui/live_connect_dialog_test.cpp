// The connect dialog and what the window remembers of it between runs.
#include "live/live_session.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/live_window_test.h"
#include "ui/live/connect_dialog.h"
#include "ui/file_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

using namespace orvex;
using namespace orvex::test;

namespace {

// Finds a control by object name and type, so a name on another kind of widget counts as missing
// too. It stops the run with the name instead of returning null, because QVERIFY cannot be used in
// a function that returns a value.
template <typename Control> Control* Field(ui::ConnectDialog& dialog, const char* name)
{
    auto* found = dialog.findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr)
        qFatal("the connect dialog has no field %s", name);
    return found;
}

// The box knows the button as Ok although its label reads "Connect", so it is found by its role
// and not by its text.
QPushButton* ConnectButton(ui::ConnectDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

} // namespace

void TestLiveWindow::connectDialogShowsAndReturnsItsFields()
{
    // Declared before the dialog and so destroyed after it, as the dialog turns to it when
    // "Browse…" is clicked.
    ui::LogFileDialog logFiles;
    ui::ConnectSettings initial;
    initial.host = QStringLiteral("modem.local");
    initial.port = 8100;
    initial.logPath = QStringLiteral("/tmp/today.kss");
    ui::ConnectDialog dialog(initial, logFiles);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Connect to modem"));
    QCOMPARE(Field<QLineEdit>(dialog, "host")->text(), initial.host);
    QCOMPARE(Field<QSpinBox>(dialog, "port")->value(), 8100);
    // Port 0 cannot be entered, and 65535 is the most that the quint16 of the settings holds.
    QCOMPARE(Field<QSpinBox>(dialog, "port")->minimum(), 1);
    QCOMPARE(Field<QSpinBox>(dialog, "port")->maximum(), 65535);
    // The test leaves initial.logging alone, so the ticked box shows the default of
    // ConnectSettings.
    QVERIFY(Field<QCheckBox>(dialog, "logging")->isChecked());
    QCOMPARE(Field<QLineEdit>(dialog, "logPath")->text(), initial.logPath);

    // "Browse…" takes the chosen file; a cancelled choice keeps the one there was.
    logFiles.setNextAnswer(QStringLiteral("/tmp/pass.kss"));
    // The answers queue up: the first click takes the path, the second the nullopt, which stands
    // for a cancelled choice.
    logFiles.setNextAnswer(std::nullopt);
    Field<QPushButton>(dialog, "browse")->click();
    QCOMPARE(Field<QLineEdit>(dialog, "logPath")->text(), QStringLiteral("/tmp/pass.kss"));
    Field<QPushButton>(dialog, "browse")->click();
    QCOMPARE(Field<QLineEdit>(dialog, "logPath")->text(), QStringLiteral("/tmp/pass.kss"));

    Field<QLineEdit>(dialog, "host")->setText(QStringLiteral("  127.0.0.1 "));
    Field<QSpinBox>(dialog, "port")->setValue(8001);
    Field<QCheckBox>(dialog, "logging")->setChecked(false);
    QVERIFY(!Field<QLineEdit>(dialog, "logPath")->isEnabled());
    QVERIFY(!Field<QPushButton>(dialog, "browse")->isEnabled());
    // settings() reads the fields as they stand, without the dialog being accepted, and gives the
    // host without the spaces around it.
    const ui::ConnectSettings chosen = dialog.settings();
    QCOMPARE(chosen.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(chosen.port, quint16{8001});
    QVERIFY(!chosen.logging);
}

void TestLiveWindow::connectDialogNeedsAHostAndALog_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("logging");
    QTest::addColumn<QString>("logPath");
    QTest::addColumn<bool>("canConnect");

    // A host is needed in each case, a log path just while logging is on. Text made of spaces
    // counts as empty, for the host as for the path.
    QTest::newRow("host and log") << "127.0.0.1" << true << "/tmp/a.kss" << true;
    QTest::newRow("no log") << "127.0.0.1" << false << "" << true;
    QTest::newRow("blank host") << "   " << false << "" << false;
    QTest::newRow("logging without a file") << "127.0.0.1" << true << " " << false;
}

void TestLiveWindow::connectDialogNeedsAHostAndALog()
{
    QFETCH(QString, host);
    QFETCH(bool, logging);
    QFETCH(QString, logPath);
    QFETCH(bool, canConnect);
    ui::LogFileDialog logFiles;
    ui::ConnectDialog dialog(ui::ConnectSettings{}, logFiles);
    // The dialog starts from default settings, so the button has to follow the edits made here and
    // not the state it was built with.
    Field<QLineEdit>(dialog, "host")->setText(host);
    Field<QCheckBox>(dialog, "logging")->setChecked(logging);
    Field<QLineEdit>(dialog, "logPath")->setText(logPath);
    QCOMPARE(ConnectButton(dialog)->isEnabled(), canConnect);
    QCOMPARE(ConnectButton(dialog)->text(), QStringLiteral("&Connect"));
}

// The dialog offers 127.0.0.1:8001 and today's log at first, then what was chosen last, also
// in the next run; the log file is always today's.
void TestLiveWindow::hostPortAndLoggingAreRemembered()
{
    const TempDir dir;
    const QString todaysLog = live::LiveSession::defaultLogPath();
    QVERIFY(todaysLog.startsWith(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + '/'));
    QVERIFY(QFileInfo(todaysLog).fileName().contains(
        QRegularExpression(QStringLiteral("^ORVEX-\\d\\d\\d\\d-\\d\\d-\\d\\d\\.kss$"))));
    // Lives outside the block, so that the second run's offer can be compared with what the first
    // run chose.
    ui::ConnectSettings chosen;
    {
        // The block ends the first program before the next one starts on the same directory, so
        // the choice can pass between them only through what was stored.
        ProgramUnderTest program(dir.path());
        auto* prompt = program.mainWindow().findChild<ui::ConnectPrompt*>();
        // A cancelled prompt still records what it was offered, so the defaults can be read
        // without starting a connection.
        prompt->setNextAnswer(std::nullopt);
        program.choose(QStringLiteral("Connecttomodem1"));
        QCOMPARE(prompt->lastOffered().host, QStringLiteral("127.0.0.1"));
        QCOMPARE(prompt->lastOffered().port, quint16{8001});
        QVERIFY(prompt->lastOffered().logging);
        QCOMPARE(prompt->lastOffered().logPath, todaysLog);
        QVERIFY(!StopLiveEnabled(program));

        chosen.host = QStringLiteral("localhost");
        // A port on which nothing listens.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // listen() without a port lets the system pick a free one. It must be read before close(),
        // after which serverPort() gives 0.
        chosen.port = closed.serverPort();
        closed.close();
        chosen.logging = false;
        // Differs from today's log, so the last check can tell whether the path was wrongly
        // carried over.
        chosen.logPath = QStringLiteral("/tmp/elsewhere.kss");
        prompt->setNextAnswer(chosen);
        program.choose(QStringLiteral("Connecttomodem1"));
        // Live counts as running from the moment it is started, even though nothing answers on
        // that port.
        QVERIFY(StopLiveEnabled(program));
        program.choose(QStringLiteral("Stoplive1"));
    }
    ProgramUnderTest nextRun(dir.path());
    auto* prompt = nextRun.mainWindow().findChild<ui::ConnectPrompt*>();
    prompt->setNextAnswer(std::nullopt);
    nextRun.choose(QStringLiteral("Connecttomodem1"));
    QCOMPARE(prompt->lastOffered().host, chosen.host);
    QCOMPARE(prompt->lastOffered().port, chosen.port);
    QCOMPARE(prompt->lastOffered().logging, false);
    // Host, port and the logging switch come back from the first run, but the path is made anew
    // and is not the one chosen there.
    QCOMPARE(prompt->lastOffered().logPath, todaysLog);
}
