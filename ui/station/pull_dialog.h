#pragma once

#include "station/station_settings.h"
#include "ui/station/run_dialog.h"

#include <QDialog>

#include <cstdint>

class QDialogButtonBox;
class QLabel;
class QProgressBar;

namespace orvex::share {
struct PullSummary;
}

namespace orvex::ui {

class PullRun;

// "Get frames from the SatNOGS DB…": pulls the satellite's frames that the whole network
// received from the DB into the station archive, as the station settings say, with a progress
// bar, Cancel and at the end the lines `orvex-decode --import-satnogs` prints. Cancel closes the
// dialog at once; the pages already in are kept. With settings that are incomplete (no NORAD
// ID, no API token) nothing is asked and the dialog names what is missing.
class PullDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PullDialog(const station::StationSettings& station, QWidget* parent = nullptr);
    ~PullDialog() override;

    // Starts the pull, or names what is missing; the dialog stays open until closed after the end.
    void start();
    bool isRunning() const { return m_running; }
    // The end's lines, empty until the end.
    QString summary() const;

public slots:
    // Cancels a running pull and closes at once; the pages in are written and the dialog goes
    // once the pull has ended.
    void reject() override;

signals:
    // The pull has ended and added receptions to the archive.
    void archiveChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showProgress(std::uint64_t pages, std::uint64_t frames);
    void showWaiting(const QString& reason);
    void pullFinished(const share::PullSummary& summary);
    void end(const QString& state, const QString& summary);
    RunWidgets widgets() const { return {m_target, m_current, m_progress, m_summary, m_buttons}; }

    QStringList m_missing;
    PullRun* m_run = nullptr;
    QLabel* m_target;
    QLabel* m_current;
    QProgressBar* m_progress;
    QLabel* m_summary;
    QDialogButtonBox* m_buttons;
    bool m_running = false;
    bool m_cancelled = false;
};

} // namespace orvex::ui
