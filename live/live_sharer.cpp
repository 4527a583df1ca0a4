#include "live/live_sharer.h"

#include "archive/archive.h"
#include "share/archive_outbox.h"
#include "share/share_sender.h"
#include "share/wait_text.h"

#include <QTimer>

#include <memory>

namespace orvex::live {

namespace {

// Frames archived close together are sent on after one look at the archive.
constexpr int kGatherMs = 200;

} // namespace

// Lives on the sharer's thread: the archive, the outbox on it and the sender are made, used and
// ended there.
class LiveSharer::Worker : public QObject
{
public:
    Worker(LiveSharer* owner, std::string location, share::ShareSettings settings)
        : owner_(owner)
        , location_(std::move(location))
        , settings_(std::move(settings))
    {
    }

    void start()
    {
        if (!gather_) {
            gather_ = new QTimer(this);
            gather_->setSingleShot(true);
            gather_->setInterval(kGatherMs);
            connect(gather_, &QTimer::timeout, this, [this] { sendPending(); });
        }
        active_ = true;
        settingsRefused_ = false;
        shared_ = 0;
        refused_ = 0;
        run();
    }

    void stop()
    {
        active_ = false;
        if (gather_)
            gather_->stop();
        if (sender_ && sender_->isRunning())
            sender_->cancel();
    }

    void framesArchived()
    {
        if (active_ && gather_ && !gather_->isActive())
            gather_->start();
    }

    // Ends everything made on this thread, before the thread ends.
    void end()
    {
        stop();
        sender_.reset();
        outbox_.reset();
        archive_.reset();
        delete gather_;
        gather_ = nullptr;
    }

private:
    void sendPending()
    {
        if (sender_ && sender_->isRunning())
            sender_->sendPending();
        else
            run();
    }

    // Starts the sender, opening the archive first when it is not open (again).
    void run()
    {
        if (!active_ || settingsRefused_ || (sender_ && sender_->isRunning()))
            return;
        if (reopen_) {
            sender_.reset();
            outbox_.reset();
            archive_.reset();
            reopen_ = false;
        }
        if (!sender_) {
            try {
                archive_ = std::make_unique<archive::Archive>(location_);
            } catch (const archive::ArchiveError& error) {
                tell(QStringLiteral("cannot share the received frames: %1; trying again with the next frame")
                         .arg(QString::fromUtf8(error.what())));
                return;
            }
            outbox_ = std::make_unique<share::ArchiveOutbox>(*archive_);
            sender_ = std::make_unique<share::ShareSender>(*outbox_);
            connect(sender_.get(), &share::ShareSender::progress, this, &Worker::onProgress);
            connect(sender_.get(), &share::ShareSender::waiting, this, &Worker::onWaiting);
            connect(sender_.get(), &share::ShareSender::finished, this, &Worker::onFinished);
        }
        runShared_ = 0;
        runRefused_ = 0;
        sender_->start(settings_, share::ShareSender::Mode::Continuous);
    }

    void onProgress(std::size_t shared, std::size_t refused, std::size_t waiting)
    {
        runShared_ = shared;
        runRefused_ = refused;
        report(waiting);
    }

    void onWaiting(const QString& reason, std::chrono::milliseconds delay)
    {
        tell(QString::fromStdString(share::WaitText(reason.toStdString(), delay, "sending again")));
    }

    void onFinished(const share::ShareSummary& summary)
    {
        shared_ += summary.shared;
        refused_ += summary.refused;
        runShared_ = 0;
        runRefused_ = 0;
        report(summary.leftForLater);
        switch (summary.stop) {
        case share::StopKind::Settings:
            // The settings do not change during the session: nothing more is sent.
            settingsRefused_ = true;
            tell(QStringLiteral("sharing ") + QString::fromStdString(summary.stopReason));
            break;
        case share::StopKind::Outbox:
            // Made anew from the next frame on: a database server that was down may be back.
            reopen_ = true;
            tell(QStringLiteral("sharing ") + QString::fromStdString(summary.stopReason)
                + QStringLiteral("; it starts again with the next frame"));
            break;
        case share::StopKind::None:
        case share::StopKind::Unreachable:
        case share::StopKind::Cancelled:
            break;
        }
    }

    void report(std::size_t waiting)
    {
        const std::size_t shared = shared_ + runShared_;
        const std::size_t refused = refused_ + runRefused_;
        share::TellOwner(owner_,
            [shared, waiting, refused](LiveSharer* owner) { emit owner->statusChanged(shared, waiting, refused); });
    }

    void tell(const QString& text)
    {
        share::TellOwner(owner_, [text](LiveSharer* owner) { emit owner->notice(text); });
    }

    LiveSharer* owner_;
    const std::string location_;
    const share::ShareSettings settings_;
    // Ended in this order (the sender uses the outbox, the outbox the archive).
    std::unique_ptr<archive::Archive> archive_;
    std::unique_ptr<share::ArchiveOutbox> outbox_;
    std::unique_ptr<share::ShareSender> sender_;
    QTimer* gather_ = nullptr;
    bool active_ = false;
    bool settingsRefused_ = false;
    bool reopen_ = false;
    // Counts of the runs that ended since start(), and of the one going on.
    std::size_t shared_ = 0;
    std::size_t refused_ = 0;
    std::size_t runShared_ = 0;
    std::size_t runRefused_ = 0;
};

LiveSharer::LiveSharer(const QString& location, const share::ShareSettings& settings, QObject* parent)
    : QObject(parent)
    , run_(QStringLiteral("sharing"), this, location.toStdString(), settings)
{
}

LiveSharer::~LiveSharer() = default;

void LiveSharer::start()
{
    run_.post([](Worker& worker) { worker.start(); });
}

void LiveSharer::stop()
{
    run_.post([](Worker& worker) { worker.stop(); });
}

void LiveSharer::framesArchived()
{
    run_.post([](Worker& worker) { worker.framesArchived(); });
}

} // namespace orvex::live
