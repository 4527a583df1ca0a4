#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TForm3;
}

namespace orvex::ui {

// The Help window (Form3): what the program does, in an editable text box that is filled
// anew each time the window appears. It does not block the main window.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillHelpText();

    std::unique_ptr<::Ui::TForm3> m_ui;
};

} // namespace orvex::ui
