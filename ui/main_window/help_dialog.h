#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class HelpDialog;
}

namespace orvex::ui {

// The Help window: what the program does, in an editable text box that is filled
// anew each time the window appears. It does not block the main window.
class HelpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HelpDialog(QWidget* parent = nullptr);
    ~HelpDialog() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillHelpText();

    std::unique_ptr<::Ui::HelpDialog> m_ui;
};

} // namespace orvex::ui
