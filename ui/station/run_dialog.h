#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QDialogButtonBox;
class QLabel;
class QProgressBar;

namespace orvex::ui {

// A dialog that shows a run on the station archive ("Import captures…", "Share now…", "Get
// frames from the SatNOGS DB…"), top to bottom: where it goes, what it does now, its progress,
// the end's lines, and Cancel (Close at the end). Cancel, Escape and closing the window while the
// run goes on are each dialog's own cancelRun(); once the run has ended they close the dialog.
class RunDialog : public QDialog
{
    Q_OBJECT

public:
    // Starts the run, or shows why it cannot start (refuseStart); the dialog stays open until
    // closed after the end. Does nothing once started.
    void start();
    bool isRunning() const { return m_running; }
    // The end's lines, empty until the end.
    QString summary() const;

public slots:
    // Cancels a running run in the dialog's own way (cancelRun); closes the dialog otherwise.
    void reject() override;

protected:
    // name is the dialog's objectName, title its window title.
    RunDialog(const QString& name, const QString& title, QWidget* parent);

    // Names the widgets (tests find them by name) and lays them out. Without a list the summary
    // takes the room left and holds the end's lines, selectable, the dialog growing to show them
    // whole; a list (Import's files) goes above the summary and takes the room instead, the
    // summary being a sentence under it.
    void layOut(QWidget* list = nullptr);
    // Settings the run cannot start with: start() shows state in the current line and what is
    // missing in the summary, a line each, without a progress bar.
    void refuseStart(const QString& state, const QStringList& missing);
    // Shows the run under way (Cancel, first in the current line); the run itself is started by
    // the caller.
    void begin(const QString& first);
    // Shows the run's end: its state, its lines (the reason it stopped among them), and Close.
    void end(const QString& state, const QString& lines);
    // Shows that the run could not open its archive: "Stopped.", the reason and nothingDone
    // ("Nothing was sent."), without a progress bar.
    void endUnopened(const QString& reason, const QString& nothingDone);
    // Closes the dialog while its run goes on, which then ends on its own thread.
    void closeNow();
    // Whether the window is being closed (its title bar's button) while the run goes on.
    bool closing() const { return m_closing; }

    void closeEvent(QCloseEvent* event) override;

    QLabel* const m_target;
    QLabel* const m_current;
    QProgressBar* const m_progress;
    QLabel* const m_summary;
    QDialogButtonBox* const m_buttons;

private:
    // Calls begin() and starts the run.
    virtual void startRun() = 0;
    // Cancel, Escape or closing the window while the run goes on.
    virtual void cancelRun() = 0;
    // end() for a run that did not begin, its progress bar hidden.
    void endUnbegun(const QString& state, const QString& lines);

    bool m_running = false;
    bool m_ended = false;
    bool m_hasList = false;
    bool m_closing = false;
    bool m_closedNow = false;
    QString m_refusedState;
    QString m_refusedLines;
};

// The current line at the end of a run that stopped as stop says (a share::StopKind or
// share::PullStop): "Done.", "Cancelled.", or "Stopped." for any other reason.
template <class Stop> QString EndState(Stop stop)
{
    if (stop == Stop::None)
        return QStringLiteral("Done.");
    return stop == Stop::Cancelled ? QStringLiteral("Cancelled.") : QStringLiteral("Stopped.");
}

// The archive as the dialogs name it: "the default archive", or its path or URI without a password.
QString RunArchiveName(const QString& archive);

// A count and its noun, one or many as the count asks: "1 file", "3 files".
QString CountText(std::uint64_t count, const char* one, const char* many);

} // namespace orvex::ui
