#pragma once

#include "share/share_sender.h"
#include "share/share_settings.h"
#include "share/share_summary.h"
#include "share/worker_thread.h"

#include <QObject>
#include <QString>

#include <cstddef>

namespace orvex::share {

// Sends a station's pending receptions from its archive (ShareSender on an ArchiveOutbox) on a
// thread of its own with its own connection to the archive, so that neither a slow server nor a
// slow archive holds up its owner. Nothing is sent before start().
//
// A Batch run sends what is pending and ends ("Share now…"). A Continuous one then waits for more
// (sendPending) until cancel() (live reception): when the sender's run ends (the server cannot be
// reached, the archive failed), the next frames start another, on the archive opened anew, unless
// the server refused the settings, which do not change during the run.
class SharingRun : public QObject
{
    Q_OBJECT

public:
    using Mode = ShareSender::Mode;

    // Shares from the archive at location (empty for the default one) with settings.
    SharingRun(const QString& location, const ShareSettings& settings, Mode mode, QObject* parent = nullptr);
    // Gives up an archive still being opened, abandons a POST still waiting (its frame stays
    // pending) and ends the thread.
    ~SharingRun() override;

    // Starts sending; a Continuous run stopped by cancel() starts again, its counts from zero.
    void start();
    // Continuous: frames went into the archive. They go out after those before them.
    void sendPending();
    // Batch: stops after the answer to the POST in flight, which is recorded, so that the next run
    // repeats nothing; an archive still being opened (a silent server) is given up at once.
    // Continuous: stops at once, a POST in flight abandoned and its frame left pending for later.
    void cancel();

signals:
    // After each answer: the frames stored and refused since start(), and those still pending.
    void progress(std::size_t shared, std::size_t refused, std::size_t waiting);
    // Why nothing goes out for a while ("the server answered 503 Service Unavailable; sending
    // again in 4 s").
    void waiting(const QString& reason);
    // The sender's run ended: what it did, as the command line says it (SummaryLines).
    void finished(const orvex::share::ShareSummary& summary);
    // The archive could not be opened: nothing was sent (Continuous: the next frames try again).
    void failed(const QString& reason);

private:
    class Worker;

    const Mode m_mode;
    WorkerThread<Worker> m_run;
};

} // namespace orvex::share
