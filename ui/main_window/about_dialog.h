#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutDialog;
}

namespace orvex::ui {

// The author's web page, shown by the About window and opened from it.
inline constexpr const char* kAuthorWebAddress = "https://orvex.example.org/";

// The About window: the version and a link to the author's web page. It does not
// block the main window.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens the author's web page in the default browser.
    void openAuthorsPage();

    std::unique_ptr<::Ui::AboutDialog> m_ui;
};

} // namespace orvex::ui
