// Helpers of the live reception tests, and the test program's start: the user's settings and
// documents folder go to a temporary home, so that the tests neither read nor change the real
// ones.
#include "tests/support/temp_dir.h"
#include "tests/ui/live_window_test.h"

#include <QAction>
#include <QApplication>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>


namespace orvex::test {

namespace {

// The start is used as a regular expression, so special characters in it would act as a pattern.
// The colon and space in "Label1: " keep it from matching a line of "Label10: ". Without a match
// the result is an empty string.
QString LineOf(const QStringList& shown, const QString& start)
{
    const QStringList found = shown.filter(QRegularExpression(QLatin1Char('^') + start));
    return found.isEmpty() ? QString() : found.constFirst();
}

// Returns what follows start on the first line that begins with it, or nothing.
QString TextOf(const QStringList& shown, const QString& start)
{
    return LineOf(shown, start).mid(start.size());
}

QString StatusLabel(ProgramUnderTest& program, const QString& name)
{
    if (!program.mainWindow().statusBar()->isVisibleTo(&program.mainWindow()))
        return {};
    const auto* label = program.mainWindow().findChild<QLabel*>(name);
    return label != nullptr && label->isVisibleTo(&program.mainWindow()) ? label->text() : QString();
}

} // namespace

QString FrameShown(ProgramUnderTest& program)
{
    const QStringList shown = program.display();
    QString number = TextOf(shown, QStringLiteral("frame number: "));
    QString line = TextOf(shown, QStringLiteral("line 1:  "));
    return number + QStringLiteral(": ") + line;
}

QString CountShown(ProgramUnderTest& program)
{
    const QStringList shown = program.display();
    return LineOf(shown, QStringLiteral("frame count: ")) + QStringLiteral(" | ")
        + LineOf(shown, QStringLiteral("selector: "));
}

QString StatusShown(ProgramUnderTest& program)
{
    return StatusLabel(program, QStringLiteral("liveState"));
}

QString NoticeShown(ProgramUnderTest& program)
{
    return StatusLabel(program, QStringLiteral("liveNotice"));
}

QString SharingShown(ProgramUnderTest& program)
{
    return StatusLabel(program, QStringLiteral("liveSharing"));
}

// The entry is looked up through control(), which ends the test program when there is none, so the
// pointer needs no check here.
bool StopLiveEnabled(ProgramUnderTest& program)
{
    return program.control<QAction>(QStringLiteral("Stoplive1"))->isEnabled();
}

} // namespace orvex::test

int main(int argc, char** argv)
{
    // The home is created before the application and destroyed after it. The variables have to be
    // set before QApplication and the program look up their folders.
    const orvex::test::TempDir home;
    qputenv("HOME", QByteArray::fromStdString(home.path()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.file("config")));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home.file("data")));
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestLiveWindow test;
    return QTest::qExec(&test, argc, argv);
}
