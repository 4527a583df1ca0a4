#pragma once

#include <QStringList>

#include <memory>
#include <optional>

namespace orvex::ui {

class MainWindow;
class AboutDialog;
class HelpDialog;

// Program start-up: creates the main window, then the About window, then the Help window,
// and shows the main window with the capture named on the command line, if any. Closing the
// main window ends the program; the other two belong to it.
class ORVEXdecoder
{
public:
    ORVEXdecoder();
    ~ORVEXdecoder();
    ORVEXdecoder(const ORVEXdecoder&) = delete;
    ORVEXdecoder& operator=(const ORVEXdecoder&) = delete;

    // Reads `orvex-decoder [FILE.kss]`, shows the main window and opens FILE once the window
    // is up, as if it had been chosen in the file dialog. Returns an exit status when the
    // program ends at once instead: --help, --version or bad usage (2).
    std::optional<int> start(const QStringList& arguments);

    MainWindow& mainWindow() { return *m_mainWindow; }
    AboutDialog& aboutDialog() { return *m_aboutDialog; }
    HelpDialog& helpDialog() { return *m_helpDialog; }

private:
    std::unique_ptr<MainWindow> m_mainWindow;
    AboutDialog* m_aboutDialog;
    HelpDialog* m_helpDialog;
};

} // namespace orvex::ui
