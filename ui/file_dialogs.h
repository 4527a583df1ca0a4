#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

class QWidget;

namespace orvex::ui {

// The main window's file-open dialog (OpenDialog2). It returns a typed name without testing
// that the file exists, so the open handler reports a missing file itself. Tests queue the
// answers instead, so that no dialog window opens.
class OpenDialog : public QObject
{
    Q_OBJECT

public:
    explicit OpenDialog(QObject* parent = nullptr);

    // Shows the dialog over parent and returns the chosen path, or nothing when cancelled.
    std::optional<QString> execute(QWidget* parent);
    // Makes a later execute() return this answer (nothing for a cancel) without a window.
    void setNextAnswer(const std::optional<QString>& answer);

    QString filter() const { return m_filter; }

private:
    QString m_filter;
    std::deque<std::optional<QString>> m_answers;
};

// A file-save dialog (for the Telemetry window's exports). It asks before replacing a file.
// Tests queue the answers instead, so that no dialog window opens.
class SaveDialog : public QObject
{
    Q_OBJECT

public:
    explicit SaveDialog(QObject* parent = nullptr);

    // Shows the dialog over parent, starting at suggested, and returns the chosen path, or
    // nothing when cancelled. filters are name filters such as "CSV files (*.csv)".
    std::optional<QString> execute(
        QWidget* parent, const QString& caption, const QString& suggested, const QStringList& filters);
    // Makes a later execute() return this answer (nothing for a cancel) without a window.
    void setNextAnswer(const std::optional<QString>& answer);

    // The arguments of the last execute(), for tests.
    QString lastSuggested() const { return m_lastSuggested; }

private:
    std::deque<std::optional<QString>> m_answers;
    QString m_lastSuggested;
};

// The message boxes of the main window. Tests switch them to recording, so that no modal
// box waits for a click.
class MessageBoxes : public QObject
{
    Q_OBJECT

public:
    explicit MessageBoxes(QObject* parent = nullptr);

    void showError(QWidget* parent, const QString& text);
    void showWarning(QWidget* parent, const QString& text);

    // From now on messages are kept in recorded() instead of shown.
    void recordInsteadOfShowing() { m_recording = true; }
    const QStringList& recorded() const { return m_recorded; }
    void clearRecorded() { m_recorded.clear(); }

private:
    bool m_recording = false;
    QStringList m_recorded;
};

// Chooses the capture a live connection logs to. An existing file is offered without asking
// to replace it: the log is appended to. Tests queue the answers instead, so that no dialog
// window opens.
class LogFileDialog : public QObject
{
    Q_OBJECT

public:
    explicit LogFileDialog(QObject* parent = nullptr);

    // Shows the dialog over parent, starting at current, and returns the chosen path, or
    // nothing when cancelled.
    std::optional<QString> execute(QWidget* parent, const QString& current);
    // Makes a later execute() return this answer (nothing for a cancel) without a window.
    void setNextAnswer(const std::optional<QString>& answer);

private:
    std::deque<std::optional<QString>> m_answers;
};

// Chooses the SQLite file of the station archive: an existing archive, or a new file that the
// first use creates. Tests queue the answers instead, so that no dialog window opens.
class ArchiveFileDialog : public QObject
{
    Q_OBJECT

public:
    explicit ArchiveFileDialog(QObject* parent = nullptr);

    // Shows the dialog over parent, starting at current, and returns the chosen path, or
    // nothing when cancelled.
    std::optional<QString> execute(QWidget* parent, const QString& current);
    // Makes a later execute() return this answer (nothing for a cancel) without a window.
    void setNextAnswer(const std::optional<QString>& answer);

private:
    std::deque<std::optional<QString>> m_answers;
};

// Chooses the captures to import into the station archive, several at once. Tests queue the
// answers instead, so that no dialog window opens.
class CaptureFilesDialog : public QObject
{
    Q_OBJECT

public:
    explicit CaptureFilesDialog(QObject* parent = nullptr);

    // Shows the dialog over parent and returns the chosen paths, empty when cancelled.
    QStringList execute(QWidget* parent);
    // Makes a later execute() return these paths (none for a cancel) without a window.
    void setNextAnswer(const QStringList& answer);

private:
    std::deque<QStringList> m_answers;
};

} // namespace orvex::ui
