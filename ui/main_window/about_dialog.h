#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm2;
}

namespace orvex::ui {

// The author's web page, shown by the About window and opened from it.
inline constexpr const char* kAuthorWebAddress = "https://orvex.example.org/";

// The About window (Form2): the version and a link to the author's web page. It does not
// block the main window.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Opens the author's web page in the default browser.
    void StaticText2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<::Ui::TForm2> m_ui;
};

} // namespace orvex::ui
