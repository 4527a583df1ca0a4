#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

class QWidget;

namespace orvex::ui {

// The answers that tests give a dialog in advance, taken in the order given; while one is
// queued the dialog opens no window. Each dialog's seam derives from it.
template <typename Answer>
class AnswerQueue
{
public:
    // Makes a later execute() return this answer (nothing, or no paths, for a cancel) without a
    // window.
    void setNextAnswer(const Answer& answer) { m_answers.push_back(answer); }

protected:
    // Takes the next answer, or nothing when none is queued.
    std::optional<Answer> take()
    {
        if (m_answers.empty())
            return std::nullopt;
        Answer answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

private:
    std::deque<Answer> m_answers;
};

// The main window's file-open dialog. It returns a typed name without testing
// that the file exists, so the open handler reports a missing file itself. Tests queue the
// answers instead, so that no dialog window opens.
class OpenDialog : public QObject, public AnswerQueue<std::optional<QString>>
{
    Q_OBJECT

public:
    explicit OpenDialog(QObject* parent = nullptr);

    // Shows the dialog over parent and returns the chosen path, or nothing when cancelled.
    std::optional<QString> execute(QWidget* parent);

    QString filter() const { return m_filter; }

private:
    QString m_filter;
};

// A file-save dialog (for the Telemetry window's exports). It asks before replacing a file.
// Tests queue the answers instead, so that no dialog window opens.
class SaveDialog : public QObject, public AnswerQueue<std::optional<QString>>
{
    Q_OBJECT

public:
    explicit SaveDialog(QObject* parent = nullptr);

    // Shows the dialog over parent, starting at suggested, and returns the chosen path, or
    // nothing when cancelled. filters are name filters such as "CSV files (*.csv)".
    std::optional<QString> execute(
        QWidget* parent, const QString& caption, const QString& suggested, const QStringList& filters);

    // The arguments of the last execute(), for tests.
    QString lastSuggested() const { return m_lastSuggested; }

private:
    QString m_lastSuggested;
};

// Chooses the capture a live connection logs to. An existing file is offered without asking
// to replace it: the log is appended to. Tests queue the answers instead, so that no dialog
// window opens.
class LogFileDialog : public QObject, public AnswerQueue<std::optional<QString>>
{
    Q_OBJECT

public:
    explicit LogFileDialog(QObject* parent = nullptr);

    // Shows the dialog over parent, starting at current, and returns the chosen path, or
    // nothing when cancelled.
    std::optional<QString> execute(QWidget* parent, const QString& current);
};

// Chooses the SQLite file of the station archive: an existing archive, or a new file that the
// first use creates. Tests queue the answers instead, so that no dialog window opens.
class ArchiveFileDialog : public QObject, public AnswerQueue<std::optional<QString>>
{
    Q_OBJECT

public:
    explicit ArchiveFileDialog(QObject* parent = nullptr);

    // Shows the dialog over parent, starting at current, and returns the chosen path, or
    // nothing when cancelled.
    std::optional<QString> execute(QWidget* parent, const QString& current);
};

// Chooses the captures to import into the station archive, several at once. Tests queue the
// answers instead, so that no dialog window opens.
class CaptureFilesDialog : public QObject, public AnswerQueue<QStringList>
{
    Q_OBJECT

public:
    explicit CaptureFilesDialog(QObject* parent = nullptr);

    // Shows the dialog over parent and returns the chosen paths, empty when cancelled.
    QStringList execute(QWidget* parent);
};

} // namespace orvex::ui
