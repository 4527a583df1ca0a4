/*
 * Sends an outbox's pending receptions to one server, one POST at a time, driven by the event
 * loop. start() queues begin(), which leads to step(); sendNext() then posts a frame or pauses,
 * and the answer or the clock's signal leads back to step() until the run stops. phase_ tells
 * which of these events the run is waiting for, posted_ holds the frame under way and passed_ the
 * position reached in the outbox. An attempt is recorded before its POST and its answer before the
 * next one, so that several senders can share an outbox. An outbox error ends the run.
 */
#include "share/share_sender.h"

#include "share/server_answer.h"
#include "share/telemetry_form.h"

#include <QNetworkRequest>
#include <QRandomGenerator>

#include <algorithm>

namespace orvex::share {

namespace {

// A reply as the outbox keeps it: valid UTF-8 without NUL bytes (a database text column holds
// neither), at most kKeptReplyBytes long and not cut inside a character.
std::string KeptReply(const QByteArray& body)
{
    // The cut may split a character, and each bad byte decodes to U+FFFD, which takes three bytes
    // in UTF-8. The text can thus be longer than the limit again, and the loop below shortens it
    // from the end.
    QString text = QString::fromUtf8(body.left(ShareSender::kKeptReplyBytes));
    text.remove(QChar(0));
    QByteArray utf8 = text.toUtf8();
    while (utf8.size() > ShareSender::kKeptReplyBytes) {
        text.chop(1);
        utf8 = text.toUtf8();
    }
    return utf8.toStdString();
}

const std::string kCancelled = "stopped: cancelled; the frames not sent are kept for later";

std::string ReceivedAt(const OutboxEntry& entry)
{
    return TimestampField(entry.receivedAtMs);
}

} // namespace

// Without a clock the sender makes one as its own child. The outbox is held by reference and must
// outlive the sender, whose destructor may still record an answer in it.
ShareSender::ShareSender(Outbox& outbox, ShareClock* clock, QObject* parent)
    : QObject(parent)
    , outbox_(outbox)
    , clock_(clock ? clock : new SystemShareClock(this))
    , exchange_(kRequestTimeout, kKeptReplyBytes, HttpExchange::BodyLimit::Keep)
    , random_([] { return QRandomGenerator::global()->generateDouble(); })
{
    connect(&exchange_, &HttpExchange::answered, this, &ShareSender::onAnswer);
    // A signal that arrives in another phase is ignored, so a late one cannot start a second POST
    // beside the one under way.
    connect(clock_, &ShareClock::waited, this, [this] {
        if (phase_ == Phase::Waiting)
            step();
    });
}

ShareSender::~ShareSender()
{
    abandonPost();
}

void ShareSender::setRequestTimeout(std::chrono::milliseconds timeout)
{
    exchange_.setTimeout(timeout);
}

// Keep the lease longer than the request timeout: an attempt older than the lease counts as given
// up, and another sender may then post the same frame while this one still awaits its answer.
void ShareSender::setAttemptLease(std::chrono::milliseconds lease)
{
    attemptLease_ = lease;
}

void ShareSender::setRandom(std::function<double()> random)
{
    random_ = std::move(random);
}

void ShareSender::start(const ShareSettings& settings, Mode mode)
{
    // Must come before target_ changes, as the dropped POST is recorded as pending under the
    // target it was sent for. A run replaced this way emits no finished().
    abandonPost();
    clock_->cancelWait();
    settings_ = settings;
    target_ = TargetOf(settings);
    url_ = QUrl(QString::fromStdString(settings.server));
    mode_ = mode;
    summary_ = {};
    lastPostAtMs_.reset();
    heldEntry_.reset();
    heldRefusals_.clear();
    passed_.reset();
    backoff_.reset();
    triesWithoutAnswer_ = 0;
    running_ = true;
    cancelAfterAnswer_ = false;
    phase_ = Phase::Starting;
    // Numbers the run for the queued call below. After two quick starts, numbered 1 and 2,
    // begin(1) finds run_ at 2 and returns, and only begin(2) goes on.
    ++run_;
    // Queued, so that a problem with the settings is reported from the event loop and not while
    // the caller is still inside start().
    QMetaObject::invokeMethod(
        this, [this, run = run_] { begin(run); }, Qt::QueuedConnection);
}

void ShareSender::begin(unsigned run)
{
    if (run != run_ || phase_ != Phase::Starting)
        return;
    if (const auto problems = CheckShareSettings(settings_); !problems.empty()) {
        stop(StopKind::Settings, "stopped: " + problems.front());
        return;
    }
    if (recount())
        step();
}

// Steps only when idle. A run that is starting, posting or waiting reaches step() by itself and
// finds the new receptions there.
void ShareSender::sendPending()
{
    if (!running_)
        return;
    // New receptions may be older than those sent: the next look starts from the oldest.
    passed_.reset();
    if (recount() && phase_ == Phase::Idle)
        step();
}

void ShareSender::cancel()
{
    if (!running_)
        return;
    // Returns the frame under way to pending before stop() counts what is left, so that it is
    // among the frames kept for later.
    abandonPost();
    clock_->cancelWait();
    stop(StopKind::Cancelled, kCancelled);
}

// Lets a POST under way finish, so that its answer is recorded and the frame need not be sent
// twice. In the other phases there is no answer to wait for and the run ends at once.
void ShareSender::cancelAfterAnswer()
{
    if (!running_)
        return;
    if (phase_ != Phase::Posting) {
        cancel();
        return;
    }
    cancelAfterAnswer_ = true;
}

bool ShareSender::stopIfCancelled()
{
    if (!cancelAfterAnswer_)
        return false;
    stop(StopKind::Cancelled, kCancelled);
    return true;
}

// False means that the run has been stopped and the caller must not go on.
bool ShareSender::recount()
{
    try {
        waiting_ = outbox_.Counts(target_).pending;
    } catch (const OutboxError& error) {
        stop(StopKind::Outbox, std::string("stopped: ") + error.what());
        return false;
    }
    emit progress(summary_.shared, summary_.refused, waiting_);
    return true;
}

void ShareSender::step()
{
    phase_ = Phase::Idle;
    if (stopIfCancelled())
        return;
    try {
        if (sendNext())
            return;
    } catch (const OutboxError& error) {
        stop(StopKind::Outbox, std::string("stopped: ") + error.what());
        return;
    }
    // A batch ends when nothing is left to send. Refusals still held back, too few to stop the
    // run, are then recorded as final. In the other mode the run stays idle until sendPending()
    // and goes on holding them.
    if (mode_ == Mode::Batch) {
        try {
            confirmRefusals();
        } catch (const OutboxError& error) {
            stop(StopKind::Outbox, std::string("stopped: ") + error.what());
            return;
        }
        stop(StopKind::None, {});
    }
}

// Sends the oldest pending entry, or starts the wait before it; false when none is left.
bool ShareSender::sendNext()
{
    const auto lease = attemptLease_.count();
    const auto interval = std::chrono::milliseconds(kRequestInterval).count();
    while (true) {
        std::vector<OutboxEntry> entries = outbox_.Pending(target_, passed_, 1);
        if (entries.empty() && passed_) {
            // Receptions added behind the position meanwhile (an import of older captures) go too.
            passed_.reset();
            entries = outbox_.Pending(target_, std::nullopt, 1);
        }
        // The refusals held back stay pending, and this run does not send them again.
        while (!entries.empty() && isHeldBack(entries.front().id)) {
            const OutboxEntry& held = entries.front();
            entries = outbox_.Pending(target_, OutboxPosition{held.receivedAtMs, held.id}, 1);
        }
        if (entries.empty())
            return false;
        const OutboxEntry& entry = entries.front();
        // An entry that cannot be sent is recorded as refused without a POST, with the problem in
        // place of a server's reply, and the loop takes the next one without a pause.
        if (const std::string problem = CheckEntry(entry); !problem.empty()) {
            outbox_.RecordAnswer(target_, entry.id, RefusedAnswer{problem});
            noteRefusal(entry, problem);
            passed_ = OutboxPosition{entry.receivedAtMs, entry.id};
            continue;
        }
        const std::int64_t now = clock_->nowMs();
        // With a lease of 60000 ms, an attempt at 100000 and now at 130000, 100000 is above 70000,
        // so the attempt is still open and has 30000 ms left. The cap at the lease matters when
        // the attempt's time lies ahead of this clock.
        if (entry.openAttemptAtMs && *entry.openAttemptAtMs > now - lease) {
            // Looks again soon: another sender's answer comes within its timeout.
            const auto stale = std::min(*entry.openAttemptAtMs + lease - now, lease);
            std::string reason;
            // The same entry is looked at again after each short pause, so the reason is given
            // only the first time. Its seconds are rounded up: 1500 ms reads as 2 s.
            if (heldEntry_ != entry.id) {
                reason = "the frame received " + ReceivedAt(entry) + " has an attempt without an answer for up to "
                    + std::to_string((stale + 999) / 1000) + " s more (another sender's, or a run's that stopped)";
            }
            heldEntry_ = entry.id;
            pause(std::chrono::milliseconds(std::min(stale, interval)), reason);
            return true;
        }
        // The wall clock may step back: a wait is never longer than the interval.
        if (lastPostAtMs_ && now < *lastPostAtMs_ + interval) {
            // With an interval of 100 ms, a last POST at 5000 and now at 5030, the wait is 70 ms.
            pause(std::chrono::milliseconds(std::min(*lastPostAtMs_ + interval - now, interval)), {});
            return true;
        }
        // Recorded before the POST, so that other senders see the frame as taken. The last
        // argument is the oldest time at which an earlier attempt still counts as open.
        if (!outbox_.RecordAttempt(target_, entry.id, now, now - lease)) {
            // Another sender took it just now: its attempt shows at the next look.
            pause(kRequestInterval, {});
            return true;
        }
        post(entry, now);
        return true;
    }
}

void ShareSender::post(const OutboxEntry& entry, std::int64_t now)
{
    QNetworkRequest request(url_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Copied, because entry refers into a list local to sendNext() and the answer comes after that
    // has returned.
    posted_ = entry;
    lastPostAtMs_ = now;
    phase_ = Phase::Posting;
    exchange_.post(request, QByteArray::fromStdString(TelemetryFormBody(settings_, entry)));
}

void ShareSender::onAnswer(const HttpReply& reply)
{
    HttpOutcome outcome;
    outcome.status = reply.status;
    outcome.statusText = reply.statusText;
    outcome.body = reply.body.toStdString();
    outcome.failure = reply.failure;
    if (reply.redirectTo.isValid())
        outcome.redirectTo = reply.redirectTo.toDisplayString(QUrl::RemovePassword).toStdString();

    const ServerAnswer answer = ClassifyAnswer(outcome);
    phase_ = Phase::Idle;
    try {
        switch (answer.kind) {
        case AnswerKind::Stored:
            onStored();
            return;
        case AnswerKind::Refused:
            onRefused(KeptReply(reply.body), answer.reason);
            return;
        case AnswerKind::SettingsRefused:
            // Closes the attempt, so that the next run can send the frame at once instead of
            // waiting out the lease.
            outbox_.RecordAnswer(target_, posted_.id, PendingAnswer{});
            stop(StopKind::Settings, answer.reason);
            return;
        case AnswerKind::Retry:
            outbox_.RecordAnswer(target_, posted_.id, PendingAnswer{});
            onRetry(answer.reason);
            return;
        }
    } catch (const OutboxError& error) {
        const std::string what = answer.kind == AnswerKind::Stored
            ? "the server stored the frame received " + ReceivedAt(posted_)
                + ", but its answer could not be recorded, so the next run may send it once more: "
            : std::string();
        stop(StopKind::Outbox, "stopped: " + what + error.what());
    }
}

void ShareSender::onStored()
{
    outbox_.RecordAnswer(target_, posted_.id, SentAnswer{clock_->nowMs()});
    // The server takes this run's frames: those it refused before were its refusals for good.
    confirmRefusals();
    passed_ = OutboxPosition{posted_.receivedAtMs, posted_.id};
    ++summary_.shared;
    // The count dates from the last recount and other senders may have changed the outbox since,
    // so it is kept from going below zero.
    waiting_ = waiting_ > 0 ? waiting_ - 1 : 0;
    triesWithoutAnswer_ = 0;
    backoff_.reset();
    emit progress(summary_.shared, summary_.refused, waiting_);
    step();
}

void ShareSender::onRefused(const std::string& reply, const std::string& reason)
{
    // If A and B are refused and then C is stored, A and B are held back first and become final
    // with C. A later refusal of D is final at once, as shared is then 1.
    if (summary_.shared == 0) {
        // Nothing stored yet: a setting may be what the server refuses (a NORAD ID it does not
        // know), so the frame stays pending until the run shows which.
        outbox_.RecordAnswer(target_, posted_.id, PendingAnswer{});
        heldRefusals_.push_back({posted_, reply});
        passed_ = OutboxPosition{posted_.receivedAtMs, posted_.id};
        // The held frames are not confirmed here: they stay pending and can be sent again once the
        // settings are right.
        if (heldRefusals_.size() >= kFirstRefusalsToStop) {
            stop(StopKind::Settings,
                "stopped: the server refused the first " + std::to_string(heldRefusals_.size())
                    + " frames and stored none (the last: " + reason + "): " + std::string(kCheckNoradId)
                    + "; the frames not sent are kept for later");
            return;
        }
        // A refusal is an answer too, so it ends the row of failed tries and the next back-off
        // starts afresh.
        triesWithoutAnswer_ = 0;
        backoff_.reset();
        step();
        return;
    }
    outbox_.RecordAnswer(target_, posted_.id, RefusedAnswer{reply});
    passed_ = OutboxPosition{posted_.receivedAtMs, posted_.id};
    noteRefusal(posted_, reply);
    triesWithoutAnswer_ = 0;
    backoff_.reset();
    step();
}

void ShareSender::confirmRefusals()
{
    std::vector<HeldRefusal> held;
    // Emptied before the loop, since noteRefusal() emits progress() and a slot may call back into
    // the sender.
    held.swap(heldRefusals_);
    for (const HeldRefusal& refusal : held) {
        outbox_.RecordAnswer(target_, refusal.entry.id, RefusedAnswer{refusal.reply});
        noteRefusal(refusal.entry, refusal.reply);
    }
}

bool ShareSender::isHeldBack(ReceptionId id) const
{
    return std::any_of(heldRefusals_.begin(), heldRefusals_.end(),
        [id](const HeldRefusal& refusal) { return refusal.entry.id == id; });
}

void ShareSender::noteRefusal(const OutboxEntry& entry, const std::string& reply)
{
    ++summary_.refused;
    waiting_ = waiting_ > 0 ? waiting_ - 1 : 0;
    if (!summary_.firstRefusalAtMs) {
        summary_.firstRefusalAtMs = entry.receivedAtMs;
        summary_.firstRefusalReply = reply;
    }
    emit progress(summary_.shared, summary_.refused, waiting_);
}

// passed_ stays where it is, so the next step finds the same frame again. Only a batch gives up
// after kBatchTries tries in a row; the other mode goes on trying.
void ShareSender::onRetry(const std::string& reason)
{
    ++triesWithoutAnswer_;
    if (mode_ == Mode::Batch && triesWithoutAnswer_ >= kBatchTries) {
        stop(StopKind::Unreachable,
            "stopped: no answer that stored a frame after " + std::to_string(triesWithoutAnswer_)
                + " tries (the last: " + reason + ")");
        return;
    }
    pause(backoff_.next(random_()), reason);
}

void ShareSender::pause(std::chrono::milliseconds delay, const std::string& reason)
{
    // A cancel asked for during a POST takes effect here when the answer leads to a wait, and in
    // step() when it leads to the next frame.
    if (stopIfCancelled())
        return;
    phase_ = Phase::Waiting;
    if (!reason.empty())
        emit waiting(QString::fromStdString(reason), delay);
    clock_->wait(delay);
}

void ShareSender::stop(StopKind kind, const std::string& reason)
{
    running_ = false;
    cancelAfterAnswer_ = false;
    phase_ = Phase::Done;
    summary_.stop = kind;
    summary_.stopReason = reason;
    try {
        const OutboxCounts counts = outbox_.Counts(target_);
        summary_.leftForLater = counts.pending;
        summary_.untimed = counts.untimed;
    } catch (const OutboxError&) {
        // The storage failed already, or fails now: what was counted before is the best guess.
        summary_.leftForLater = waiting_;
    }
    // Emitted last, when the run's state is closed and the summary filled in.
    emit finished(summary_);
}

void ShareSender::abandonPost()
{
    // posted_ stands for a frame under way only if a POST was really dropped; otherwise its answer
    // is already recorded and must not be overwritten.
    if (!exchange_.abandon())
        return;
    try {
        outbox_.RecordAnswer(target_, posted_.id, PendingAnswer{});
    } catch (const OutboxError&) {
        // The attempt stays open, as after a crash: the next run sends the frame once more.
    }
}

} // namespace orvex::share
