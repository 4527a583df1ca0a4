#pragma once

#include <QStringList>

#include <memory>
#include <optional>

namespace orvex::ui {

class TForm1;
class TForm2;
class TForm3;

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

    TForm1& form1() { return *m_form1; }
    TForm2& form2() { return *m_form2; }
    TForm3& form3() { return *m_form3; }

private:
    std::unique_ptr<TForm1> m_form1;
    TForm2* m_form2;
    TForm3* m_form3;
};

} // namespace orvex::ui
