#pragma once

#include "share/http_exchange.h"
#include "share/outbox.h"
#include "share/retry_backoff.h"
#include "share/share_clock.h"
#include "share/share_settings.h"
#include "share/share_summary.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvex::share {

// Sends a station's pending receptions to the SatNOGS DB, oldest first, one POST at a time, as
// the outbox contract says (share/outbox.h): attempt recorded before each POST, answer right
// after it. 201 marks the frame sent; 400 refuses it for good, the server's reply kept, except
// that a run whose first kFirstRefusalsToStop frames get 400 and none 201 stops with them still
// pending (a wrong NORAD ID gets every frame refused); another 4xx or a redirect stops the run
// (the settings are wrong); a 5xx, a timeout or a network error
// sends the frame again after a wait of 1 s, doubling up to 60 s, each shortened by up to a
// quarter at random so that stations that failed together do not come back together.
class ShareSender : public QObject
{
    Q_OBJECT

public:
    // At most 10 requests a second: the server does not limit a backfill, so we do. A millisecond
    // over a tenth, so that the clock's whole milliseconds never let eleven fit in one second.
    static constexpr std::chrono::milliseconds kRequestInterval{101};
    static constexpr std::chrono::milliseconds kRequestTimeout{10000};
    // An open attempt younger than this may be another sender's, still waiting for its answer;
    // an older one is taken to be a sender that stopped (well over a request's timeout).
    static constexpr std::chrono::milliseconds kAttemptLease{30000};
    // A one-off run gives up after this many tries in a row that brought no answer but "later":
    // with the waits between them, about two minutes.
    static constexpr int kBatchTries = 8;
    // What is kept of a reply: a refusal's reason is short, an error page need not be whole.
    static constexpr qsizetype kKeptReplyBytes = 4096;
    // A run whose first frames the server refuses with 400, this many before it stores one, stops:
    // the settings are taken to be wrong, not the frames, and the frames stay pending. Fewer
    // refusals than this, at a batch's end or before a frame is stored, are refusals for good.
    static constexpr std::size_t kFirstRefusalsToStop = 3;

    enum class Mode {
        Batch, // send what is pending, then finish: the command line's --share, "Share now"
        Continuous, // then wait for more (sendPending) until cancel(): live reception
    };

    // Uses the outbox, which must outlive the sender, and the system's clock unless one is given.
    explicit ShareSender(Outbox& outbox, ShareClock* clock = nullptr, QObject* parent = nullptr);
    // A POST still waiting is abandoned, its frame left pending.
    ~ShareSender() override;

    // Tests shorten the wait for an answer and the lease (keep it well over the timeout, as
    // another sender's attempt is only taken for stopped after it), and fix the random part of the
    // back-off (0 <= r < 1).
    void setRequestTimeout(std::chrono::milliseconds timeout);
    void setAttemptLease(std::chrono::milliseconds lease);
    void setRandom(std::function<double()> random);

    // Starts sending the pending receptions of the settings' target, from the event loop (no
    // signal comes before start returns). Settings that fail CheckShareSettings finish the run
    // before anything is sent. A run in progress is abandoned, without finished.
    void start(const ShareSettings& settings, Mode mode);
    // Continuous mode: new receptions are in the outbox. They go after those before them.
    void sendPending();
    // Stops the run: a POST in flight is abandoned and its frame stays pending (the server may
    // have stored it: this is the one repeat the next run may make). Emits finished.
    void cancel();
    // Stops the run as cancel() does, but lets a POST in flight have its answer first and records
    // it, so that the next run repeats nothing ("Share now"'s Cancel). A silent server holds the
    // stop for at most the request's timeout.
    void cancelAfterAnswer();

    bool isRunning() const { return running_; }
    const ShareSummary& summary() const { return summary_; }

signals:
    // After each answer, and when new receptions came: this run's counts and the pending ones.
    void progress(std::size_t shared, std::size_t refused, std::size_t waiting);
    // Nothing goes out for delay: why ("the server answered 503 Service Unavailable").
    void waiting(const QString& reason, std::chrono::milliseconds delay);
    // The run ended: the queue is empty (Batch), or it stopped (ShareSummary::stop says why).
    void finished(const orvex::share::ShareSummary& summary);

private:
    enum class Phase { Starting, Idle, Waiting, Posting, Done };

    void begin(unsigned run);
    void step();
    bool sendNext();
    void post(const OutboxEntry& entry, std::int64_t now);
    void onAnswer(const HttpReply& reply);
    void onStored();
    void onRefused(const std::string& reply, const std::string& reason);
    // The refusals held back at the run's start are refusals for good after all.
    void confirmRefusals();
    bool isHeldBack(ReceptionId id) const;
    void onRetry(const std::string& reason);
    void noteRefusal(const OutboxEntry& entry, const std::string& reply);
    void pause(std::chrono::milliseconds delay, const std::string& reason);
    void stop(StopKind kind, const std::string& reason);
    // Ends the run when cancelAfterAnswer() asked for it; true when it did.
    bool stopIfCancelled();
    void abandonPost();
    // Counts the pending entries and says so (progress); false when that stopped the run.
    bool recount();

    Outbox& outbox_;
    ShareClock* clock_;
    HttpExchange exchange_;
    std::chrono::milliseconds attemptLease_ = kAttemptLease;
    std::function<double()> random_;

    ShareSettings settings_;
    ShareTarget target_;
    QUrl url_;
    Mode mode_ = Mode::Batch;
    Phase phase_ = Phase::Done;
    bool running_ = false;
    bool cancelAfterAnswer_ = false;
    // Tells a start that was queued apart from a later one.
    unsigned run_ = 0;
    ShareSummary summary_;
    std::size_t waiting_ = 0;

    OutboxEntry posted_;
    std::optional<std::int64_t> lastPostAtMs_;
    RetryBackoff backoff_;
    int triesWithoutAnswer_ = 0;
    // The frames refused with 400 at the run's start, before any was stored, with the server's
    // reply: pending until a frame is stored or the batch ends (refused then), or the run stops.
    struct HeldRefusal
    {
        OutboxEntry entry;
        std::string reply;
    };
    std::vector<HeldRefusal> heldRefusals_;
    // The entry whose open attempt the run waits out, once said.
    std::optional<ReceptionId> heldEntry_;
    // The last entry the run answered for good: the next one is looked for after it, so that a
    // station's long history is not read from its start for every frame. Entries added behind it
    // are found when the run finds none after it, or sendPending says new ones came.
    std::optional<OutboxPosition> passed_;
};

} // namespace orvex::share

Q_DECLARE_METATYPE(orvex::share::ShareSummary)
