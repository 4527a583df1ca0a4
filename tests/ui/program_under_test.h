#pragma once

#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"
#include "ui/orvex_decoder.h"
#include "ui/main_window/main_window.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <string_view>

namespace orvex::test {

// The program as a user meets it, started in startDir (which becomes startFolder), with its file
// dialog answering from a queue and its message boxes recorded instead of shown.
class ProgramUnderTest
{
public:
    explicit ProgramUnderTest(const std::string& startDir);
    ~ProgramUnderTest();
    ProgramUnderTest(const ProgramUnderTest&) = delete;
    ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

    ui::ORVEXdecoder& program() { return m_program; }
    ui::MainWindow& mainWindow() { return m_program.mainWindow(); }
    ui::OpenDialog& openDialog();
    ui::MessageBoxes& messages();

    // Returns the control of the main window with this objectName; fails the test when there is none.
    template <typename Control> Control* control(const QString& name)
    {
        auto* found = mainWindow().findChild<Control*>(name);
        if (found == nullptr)
            qFatal("The main window has no control named %s", qPrintable(name));
        return found;
    }

    // Chooses the menu entry with this objectName.
    void choose(const QString& action);
    // Opens path through "Open .KSS file", the dialog answering with it.
    void openThroughMenu(const QString& path);
    // Drags path over the main window and drops it there; returns whether the window took the drag.
    bool dropFile(const QString& path);

    // What the main window shows, one line per shown control: "path: <text>", "photograph", and
    // "<role>: <text>" for every shown label ("frame number", "selector caption", "reception time",
    // "frame count", "header", "heading", "line 1" to "line 15" for the telemetry lines), then
    // "selector: <position> of <maximum>" and "Write .HEX file" when that entry is enabled.
    QStringList display();

private:
    QString m_previousDir;
    ui::ORVEXdecoder m_program;
};

// Returns a path as the window shows it.
QString ShownPath(const std::string& path);

} // namespace orvex::test
