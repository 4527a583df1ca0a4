#include "share/sharing_run.h"

#include "share/archive_outbox.h"
#include "share/run_archive.h"
#include "share/wait_text.h"

#include <memory>
#include <utility>

namespace orvex::share {

// Lives on the run's thread: the archive, the outbox on it and the sender are made, used and
// ended there.
class SharingRun::Worker : public QObject
{
public:
    Worker(SharingRun* owner, std::string location, ShareSettings settings, Mode mode)
        : m_owner(owner)
        , m_archive(std::move(location))
        , m_settings(std::move(settings))
        , m_mode(mode)
    {
    }

    void start()
    {
        m_active = true;
        m_settingsRefused = false;
        m_shared = 0;
        m_refused = 0;
        run();
    }

    void sendPending()
    {
        if (m_sender && m_sender->isRunning())
            m_sender->sendPending();
        else
            run();
    }

    void cancel()
    {
        m_active = false;
        if (!m_sender)
            return;
        if (m_mode == Mode::Batch)
            m_sender->cancelAfterAnswer();
        else
            m_sender->cancel();
    }

    // Called from any thread (RunArchive::stopOpening).
    void stopOpening() { m_archive.stopOpening(); }

    // Ends everything made on this thread, before the thread ends.
    void end()
    {
        m_active = false;
        if (m_sender) {
            m_sender->disconnect(this);
            m_sender->cancel();
        }
        close();
    }

private:
    // Starts the sender, opening the archive first when it is not open (again).
    void run()
    {
        if (!m_active || m_settingsRefused || (m_sender && m_sender->isRunning()))
            return;
        if (m_reopen) {
            close();
            m_reopen = false;
        }
        if (!m_sender && !open())
            return;
        m_runShared = 0;
        m_runRefused = 0;
        m_sender->start(m_settings, m_mode);
    }

    bool open()
    {
        try {
            m_archive.open();
        } catch (const archive::ArchiveError& error) {
            tell([reason = QString::fromUtf8(error.what())](SharingRun* owner) { emit owner->failed(reason); });
            return false;
        }
        m_outbox = std::make_unique<ArchiveOutbox>(m_archive.archive());
        m_sender = std::make_unique<ShareSender>(*m_outbox);
        connect(m_sender.get(), &ShareSender::progress, this,
            [this](std::size_t shared, std::size_t refused, std::size_t waiting) {
                m_runShared = shared;
                m_runRefused = refused;
                report(waiting);
            });
        connect(m_sender.get(), &ShareSender::waiting, this,
            [this](const QString& reason, std::chrono::milliseconds delay) {
                const QString text = QString::fromStdString(WaitText(reason.toStdString(), delay, "sending again"));
                tell([text](SharingRun* owner) { emit owner->waiting(text); });
            });
        connect(m_sender.get(), &ShareSender::finished, this, &Worker::onFinished);
        return true;
    }

    void close()
    {
        // In this order: the sender uses the outbox, the outbox the archive.
        m_sender.reset();
        m_outbox.reset();
        m_archive.close();
    }

    void onFinished(const ShareSummary& summary)
    {
        m_shared += m_runShared;
        m_refused += m_runRefused;
        m_runShared = 0;
        m_runRefused = 0;
        // The settings do not change during the run: nothing more is sent.
        if (summary.stop == StopKind::Settings)
            m_settingsRefused = true;
        // Made anew for the next run: a database server that was down may be back.
        if (summary.stop == StopKind::Outbox)
            m_reopen = true;
        // A continuous run's counts go on: what is left is said with them.
        if (m_mode == Mode::Continuous)
            report(summary.leftForLater);
        tell([summary](SharingRun* owner) { emit owner->finished(summary); });
    }

    void report(std::size_t waiting)
    {
        const std::size_t shared = m_shared + m_runShared;
        const std::size_t refused = m_refused + m_runRefused;
        tell([shared, refused, waiting](SharingRun* owner) { emit owner->progress(shared, refused, waiting); });
    }

    template <typename Emit> void tell(Emit emitIt) { TellOwner(m_owner, std::move(emitIt)); }

    SharingRun* m_owner;
    RunArchive m_archive;
    const ShareSettings m_settings;
    const Mode m_mode;
    std::unique_ptr<ArchiveOutbox> m_outbox;
    std::unique_ptr<ShareSender> m_sender;
    bool m_active = false;
    bool m_settingsRefused = false;
    bool m_reopen = false;
    // The counts of the sender's runs that ended since start(), and of the one going on.
    std::size_t m_shared = 0;
    std::size_t m_refused = 0;
    std::size_t m_runShared = 0;
    std::size_t m_runRefused = 0;
};

SharingRun::SharingRun(const QString& location, const ShareSettings& settings, Mode mode, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
    , m_run(mode == Mode::Batch ? QStringLiteral("share now") : QStringLiteral("sharing"), this, location.toStdString(),
          settings, mode)
{
}

SharingRun::~SharingRun()
{
    m_run.worker().stopOpening();
}

void SharingRun::start()
{
    m_run.post([](Worker& worker) { worker.start(); });
}

void SharingRun::sendPending()
{
    m_run.post([](Worker& worker) { worker.sendPending(); });
}

void SharingRun::cancel()
{
    if (m_mode == Mode::Batch)
        m_run.worker().stopOpening();
    m_run.post([](Worker& worker) { worker.cancel(); });
}

} // namespace orvex::share
