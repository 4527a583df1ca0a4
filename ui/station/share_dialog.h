#pragma once

#include "station/station_settings.h"
#include "ui/station/run_dialog.h"

#include <cstddef>

namespace orvex::share {
class SharingRun;
struct ShareSummary;
}

namespace orvex::ui {

// "Share now…": sends the station's pending receptions to the SatNOGS DB as the station
// settings say, with a progress bar (frames answered of those pending) and Cancel, and at the
// end the summary `orvex-decode --share` prints. With settings that are incomplete, or sharing
// off, nothing is sent and the dialog names what is missing.
class ShareDialog : public RunDialog
{
    Q_OBJECT

public:
    explicit ShareDialog(const station::StationSettings& station, QWidget* parent = nullptr);

private:
    void startRun() override;
    // Cancels after the answer to the frame in flight; the dialog shows the end, then closes.
    void cancelRun() override;
    void showProgress(std::size_t shared, std::size_t refused, std::size_t waiting);
    void showWaiting(const QString& reason);
    void runFinished(const share::ShareSummary& summary);

    // The pending receptions sent once (Mode::Batch), on a thread of its own so that neither a slow
    // server nor a slow archive holds up the window; cancel() lets the POST in flight have its answer.
    share::SharingRun* m_run = nullptr;
};

} // namespace orvex::ui
