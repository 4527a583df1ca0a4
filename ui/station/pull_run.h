#pragma once

#include "share/satnogs_pull.h"
#include "share/worker_thread.h"
#include "station/station_settings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

namespace orvex::ui {

// What "Get frames from the SatNOGS DB…" pulls with: the station settings' server, NORAD ID and
// archive, and the API token the Station dialog wrote (share/satnogs_token.h).
struct PullNowSettings
{
    // The archive as the station settings name it (empty for the default).
    QString archive;
    share::PullSettings settings;
    // What keeps the pull from starting, one line each, naming the Station… field to set; empty
    // when it can start.
    QStringList missing;
};

PullNowSettings PullNowSettingsOf(const station::StationSettings& station);

// Pulls the satellite's frames from the SatNOGS DB once (share::SatnogsPull) on a thread of its
// own with its own connection to the archive, so that neither a slow server nor a slow archive
// holds up the window. Nothing is asked before start(). An archive server that does not answer
// never holds up the window either: a cancel before the pull has begun, or the end of the run,
// stops the archive's wait.
class PullRun : public QObject
{
    Q_OBJECT

public:
    PullRun(const QString& archive, const share::PullSettings& settings, QObject* parent = nullptr);
    // Cancels a pull still running and ends the thread: the pages in are written unless that
    // takes longer than kEndGrace, when the archive's wait is stopped.
    ~PullRun() override;

    static constexpr std::chrono::milliseconds kEndGrace{2000};

    void start();
    // Abandons the page in flight; the pages in are written, then finished() comes. Before the
    // archive is open, stops its opening: then failed() comes.
    void cancel();

signals:
    // After each page: the pages and the satellite's frames so far.
    void progress(std::uint64_t pages, std::uint64_t frames);
    // Why nothing is asked for a while ("the server answered 429 Too Many Requests; asking again
    // in 4 s").
    void waiting(const QString& reason);
    void finished(const orvex::share::PullSummary& summary);
    // The archive could not be opened: nothing was asked.
    void failed(const QString& reason);

private:
    class Worker;

    share::WorkerThread<Worker> m_run;
};

} // namespace orvex::ui
