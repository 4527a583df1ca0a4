#pragma once

#include "station/station_settings.h"
#include "ui/station/run_dialog.h"

#include <cstdint>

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
class PullDialog : public RunDialog
{
    Q_OBJECT

public:
    explicit PullDialog(const station::StationSettings& station, QWidget* parent = nullptr);

signals:
    // The pull has ended and added receptions to the archive.
    void archiveChanged();

private:
    void startRun() override;
    // Cancels the pull and hides the dialog at once; the pages in are written and the dialog goes
    // once the pull has ended.
    void cancelRun() override;
    void showProgress(std::uint64_t pages, std::uint64_t frames);
    void showWaiting(const QString& reason);
    void pullFinished(const share::PullSummary& summary);

    PullRun* m_run = nullptr;
    bool m_cancelled = false;
};

} // namespace orvex::ui
