/*
 * Runs the real main window inside a test and turns what it shows into plain text. Construction
 * switches to the start folder, makes messages be recorded and waits until the window is exposed;
 * destruction switches the folder back. Actions and drops go through the same Qt signals and
 * events a user would cause, and controls are found by object name, so renaming one in the window
 * breaks the lookups here.
 */
#include "tests/ui/program_under_test.h"

#include "decode/display_slots.h"
#include "ui/main_window/frame_selector.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace orvex::test {

ProgramUnderTest::ProgramUnderTest(const std::string& startDir)
    : m_previousDir(QDir::currentPath())
{
    QDir::setCurrent(ShownPath(startDir));
    // Set before the window is shown, so that a message raised from then on is recorded and cannot
    // hold up the test.
    messages().recordInsteadOfShowing();
    mainWindow().show();
    // Ends the run, since QVERIFY would only return from the constructor and let the test carry on
    // without a window.
    if (!QTest::qWaitForWindowExposed(&mainWindow()))
        qFatal("The main window was not shown");
}

ProgramUnderTest::~ProgramUnderTest()
{
    QDir::setCurrent(m_previousDir);
}

ui::OpenDialog& ProgramUnderTest::openDialog()
{
    return *mainWindow().findChild<ui::OpenDialog*>(QStringLiteral("openDialog"));
}

ui::MessageBoxes& ProgramUnderTest::messages()
{
    return *mainWindow().findChild<ui::MessageBoxes*>();
}

void ProgramUnderTest::choose(const QString& action)
{
    control<QAction>(action)->trigger();
}

void ProgramUnderTest::openThroughMenu(const QString& path)
{
    // The answer must be queued first, because triggering the action runs its handlers before it
    // returns.
    openDialog().setNextAnswer(path);
    choose(QStringLiteral("OpenKSSfile1"));
}

bool ProgramUnderTest::dropFile(const QString& path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(300, 300);
    // As in a real drag, the drop is sent only if the window accepted the enter event. Both are
    // delivered synchronously, so the local mime data outlives their use.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&mainWindow(), &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&mainWindow(), &drop);
    return drop.isAccepted();
}

QStringList ProgramUnderTest::display()
{
    QStringList lines;
    lines << QStringLiteral("path: ") + control<QLineEdit>(QStringLiteral("Edit1"))->text();
    // Asks whether the control itself is hidden relative to the window, so the result does not
    // depend on the window being on screen.
    if (control<QLabel>(QStringLiteral("Image1"))->isVisibleTo(&mainWindow()))
        lines << QStringLiteral("photograph");
    // The form's labels from top to bottom: six above the telemetry, then one per telemetry line.
    const QStringList above{QStringLiteral("frame number"), QStringLiteral("selector caption"),
        QStringLiteral("reception time"), QStringLiteral("frame count"), QStringLiteral("header"),
        QStringLiteral("heading")};
    for (std::size_t n = 1; n <= DisplaySlots::kCount; ++n) {
        const auto* label = control<QLabel>(QStringLiteral("Label%1").arg(n));
        const auto index = static_cast<qsizetype>(n - 1);
        const QString role
            = index < above.size() ? above[index] : QStringLiteral("line %1").arg(index - above.size() + 1);
        if (label->isVisibleTo(&mainWindow()))
            lines << role + QStringLiteral(": ") + label->text();
    }
    const auto* selector = control<ui::FrameSelector>(QStringLiteral("UpDown1"));
    if (selector->isVisibleTo(&mainWindow()))
        lines << QStringLiteral("selector: %1 of %2").arg(selector->position()).arg(selector->maximum());
    if (control<QAction>(QStringLiteral("Writehexfile1"))->isEnabled())
        lines << QStringLiteral("Write .HEX file");
    return lines;
}

QString ShownPath(const std::string& path)
{
    // Decodes the bytes as a file name in the way Qt does, so that paths from the test helpers
    // compare equal to the window's text.
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace orvex::test
