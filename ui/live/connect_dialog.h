#pragma once

#include "ui/file_dialogs.h" // AnswerQueue, LogFileDialog
#include "ui/live/live_settings.h"

#include <QDialog>
#include <QObject>

#include <optional>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace orvex::ui {

// "Connect to modem…": the modem's host and KISS port, and the capture file that every record
// received is appended to, or no log at all.
class ConnectDialog : public QDialog
{
    Q_OBJECT

public:
    ConnectDialog(const ConnectSettings& initial, LogFileDialog& logFileDialog, QWidget* parent = nullptr);

    // What the fields hold, the host without surrounding blanks.
    ConnectSettings settings() const;

private:
    void browse();
    void updateState();

    LogFileDialog& m_logFileDialog;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QCheckBox* m_logging;
    QLineEdit* m_logPath;
    QPushButton* m_browse;
    QDialogButtonBox* m_buttons;
};

// Shows the connect dialog. Tests queue the answers instead, so that no dialog window opens,
// and read what the dialog would have offered.
class ConnectPrompt : public QObject, public AnswerQueue<std::optional<ConnectSettings>>
{
    Q_OBJECT

public:
    explicit ConnectPrompt(QObject* parent = nullptr);

    // Shows the dialog over parent with initial in its fields; returns what the user accepted,
    // or nothing when cancelled.
    std::optional<ConnectSettings> execute(QWidget* parent, const ConnectSettings& initial);
    // What the last execute() put in the fields.
    const ConnectSettings& lastOffered() const { return m_lastOffered; }

    LogFileDialog& logFileDialog() { return *m_logFileDialog; }

private:
    LogFileDialog* m_logFileDialog;
    ConnectSettings m_lastOffered;
};

} // namespace orvex::ui
