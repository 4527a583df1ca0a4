#pragma once

#include "station/station_settings.h"
#include "ui/station/run_dialog.h"

#include <QDialog>

#include <cstddef>

class QDialogButtonBox;
class QLabel;
class QProgressBar;

namespace orvex::share {
struct ShareSummary;
}

namespace orvex::ui {

class ShareRun;

// "Share now…": sends the station's pending receptions to the SatNOGS DB as the station
// settings say, with a progress bar (frames answered of those pending) and Cancel, and at the
// end the summary `orvex-decode --share` prints. With settings that are incomplete, or sharing
// off, nothing is sent and the dialog names what is missing.
class ShareDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ShareDialog(const station::StationSettings& station, QWidget* parent = nullptr);
    ~ShareDialog() override;

    // Starts sending, or names what is missing; the dialog stays open until closed after the end.
    void start();
    bool isRunning() const { return m_running; }
    // The summary's lines, empty until the end.
    QString summary() const;

public slots:
    // Cancels a running run after the answer to the frame in flight; closes once it has ended.
    void reject() override;

private:
    void showProgress(std::size_t shared, std::size_t refused, std::size_t waiting);
    void showWaiting(const QString& reason);
    void runFinished(const share::ShareSummary& summary);
    void end(const QString& state, const QString& summary);
    RunWidgets widgets() const { return {m_target, m_current, m_progress, m_summary, m_buttons}; }

    QStringList m_missing;
    bool m_sharingOff = false;
    ShareRun* m_run = nullptr;
    QLabel* m_target;
    QLabel* m_current;
    QProgressBar* m_progress;
    QLabel* m_summary;
    QDialogButtonBox* m_buttons;
    bool m_running = false;
};

} // namespace orvex::ui
