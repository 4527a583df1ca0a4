#include "ui/station/share_run.h"

#include "archive/archive.h"
#include "share/archive_outbox.h"
#include "share/share_sender.h"
#include "share/wait_text.h"
#include "station/stored_share_settings.h"
#include "ui/station/setting_text.h"

#include <memory>
#include <mutex>
#include <utility>

namespace orvex::ui {

ShareNowSettings ShareNowSettingsOf(const station::StationSettings& station)
{
    const station::StoredShareSettings stored = station::ShareSettingsOf(station);
    ShareNowSettings now{station.archive, stored.settings, {}};
    if (!station.sharing)
        now.missing.append(QStringLiteral("sharing is off: turn on \"Share frames with the SatNOGS DB\" in Station…"));
    for (const share::SettingProblem& problem : station::SharingProblems(stored, stored.settings))
        now.missing.append(WindowText(problem));
    return now;
}

// Lives on the run's thread: the archive, the outbox on it and the sender are made, used and
// ended there.
class ShareRun::Worker : public QObject
{
public:
    Worker(ShareRun* owner, std::string archive, share::ShareSettings settings)
        : m_owner(owner)
        , m_archive(std::move(archive))
        , m_settings(std::move(settings))
    {
    }

    void start()
    {
        try {
            auto opened = std::make_unique<archive::Archive>(m_archive, m_opening);
            const std::lock_guard lock(m_openingMutex);
            // Stopped as it opened: its connection may already be closed.
            if (m_opening->triggered())
                throw archive::ArchiveError("archive '" + opened->name() + "': stopped while it was opened");
            m_archiveConnection = std::move(opened);
            m_opened = true;
        } catch (const archive::ArchiveError& error) {
            tell([reason = QString::fromUtf8(error.what())](ShareRun* owner) { emit owner->failed(reason); });
            return;
        }
        m_outbox = std::make_unique<share::ArchiveOutbox>(*m_archiveConnection);
        m_sender = std::make_unique<share::ShareSender>(*m_outbox);
        connect(m_sender.get(), &share::ShareSender::progress, this,
            [this](std::size_t shared, std::size_t refused, std::size_t waiting) {
                tell([=](ShareRun* owner) { emit owner->progress(shared, refused, waiting); });
            });
        connect(m_sender.get(), &share::ShareSender::waiting, this,
            [this](const QString& reason, std::chrono::milliseconds delay) {
                const QString text
                    = QString::fromStdString(share::WaitText(reason.toStdString(), delay, "sending again"));
                tell([text](ShareRun* owner) { emit owner->waiting(text); });
            });
        connect(m_sender.get(), &share::ShareSender::finished, this, [this](const share::ShareSummary& summary) {
            tell([summary](ShareRun* owner) { emit owner->finished(summary); });
        });
        m_sender->start(m_settings, share::ShareSender::Mode::Batch);
    }

    void cancel()
    {
        if (m_sender)
            m_sender->cancelAfterAnswer();
    }

    // Called from any thread: a wait on the archive's server while it is opened ends at once.
    // Once open, the archive is left alone, so that every answer the server gave is recorded.
    void stopOpening()
    {
        const std::lock_guard lock(m_openingMutex);
        if (!m_opened)
            m_opening->trigger();
    }

    // Ends everything made on this thread, before the thread ends.
    void end()
    {
        if (m_sender) {
            m_sender->disconnect(this);
            m_sender->cancel();
        }
        m_sender.reset();
        m_outbox.reset();
        m_archiveConnection.reset();
    }

private:
    template <typename Emit> void tell(Emit emitIt) { share::TellOwner(m_owner, std::move(emitIt)); }

    ShareRun* m_owner;
    const std::string m_archive;
    const std::shared_ptr<archive::ArchiveInterrupt> m_opening = std::make_shared<archive::ArchiveInterrupt>();
    std::mutex m_openingMutex;
    bool m_opened = false;
    const share::ShareSettings m_settings;
    // Ended in this order (the sender uses the outbox, the outbox the archive).
    std::unique_ptr<archive::Archive> m_archiveConnection;
    std::unique_ptr<share::ArchiveOutbox> m_outbox;
    std::unique_ptr<share::ShareSender> m_sender;
};

ShareRun::ShareRun(const QString& archive, const share::ShareSettings& settings, QObject* parent)
    : QObject(parent)
    , m_run(QStringLiteral("share now"), this, archive.toStdString(), settings)
{
}

ShareRun::~ShareRun()
{
    m_run.worker().stopOpening();
}

void ShareRun::start()
{
    m_run.post([](Worker& worker) { worker.start(); });
}

void ShareRun::cancel()
{
    m_run.worker().stopOpening();
    m_run.post([](Worker& worker) { worker.cancel(); });
}

} // namespace orvex::ui
