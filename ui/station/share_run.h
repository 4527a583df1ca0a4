#pragma once

#include "share/share_settings.h"
#include "share/share_summary.h"
#include "share/worker_thread.h"
#include "station/station_settings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace orvex::ui {

// What "Share now" sends with, read from the station settings (the store the command line reads).
struct ShareNowSettings
{
    // The archive as the station settings name it (empty for the default).
    QString archive;
    share::ShareSettings settings;
    // What keeps the frames from being sent, one line each, naming the Station… field to set;
    // empty when they can be sent.
    QStringList missing;
};

ShareNowSettings ShareNowSettingsOf(const station::StationSettings& station);

// Sends the station's pending receptions once (share::ShareSender, Batch) on a thread of its own
// with its own connection to the archive, so that neither a slow server nor a slow archive holds
// up the window. Nothing is sent before start().
class ShareRun : public QObject
{
    Q_OBJECT

public:
    ShareRun(const QString& archive, const share::ShareSettings& settings, QObject* parent = nullptr);
    // Abandons a POST still waiting (its frame stays pending) and ends the thread.
    ~ShareRun() override;

    void start();
    // Stops after the answer to the POST in flight, which is recorded: the next run goes on from
    // there and repeats nothing. An archive still being opened (a silent server) is given up at
    // once, as it is by the destructor.
    void cancel();

signals:
    // After each answer: this run's counts and the frames still pending.
    void progress(std::size_t shared, std::size_t refused, std::size_t waiting);
    // Why nothing goes out for a while ("the server answered 503 Service Unavailable; sending
    // again in 4 s").
    void waiting(const QString& reason);
    // The run ended; what it did, as the command line says it (share::SummaryLines).
    void finished(const orvex::share::ShareSummary& summary);
    // The archive could not be opened: nothing was sent.
    void failed(const QString& reason);

private:
    class Worker;

    share::WorkerThread<Worker> m_run;
};

} // namespace orvex::ui
