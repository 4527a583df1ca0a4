#include "ui/station/pull_run.h"

#include "archive/archive.h"
#include "share/run_archive.h"
#include "share/satnogs_token.h"
#include "share/wait_text.h"
#include "station/sharing_checks.h"
#include "ui/station/setting_text.h"

#include <memory>
#include <utility>

namespace orvex::ui {

PullNowSettings PullNowSettingsOf(const station::StationSettings& station)
{
    const station::StoredShareSettings stored = station::ShareSettingsOf(station);
    PullNowSettings now;
    now.archive = station.archive;
    now.settings.server = stored.settings.server;
    if (const auto problem = station::NoradIdProblem(stored))
        now.missing.append(WindowText(*problem));
    else
        now.settings.noradId = *stored.settings.noradId;
    // The window's token is the one its Station dialog writes.
    const std::string tokenPath = share::DefaultTokenPath();
    const share::TokenRead token = share::ReadTokenFile(tokenPath);
    if (token.token)
        now.settings.token = *token.token;
    else if (!token.error.empty())
        now.missing.append(QString::fromStdString(token.error));
    else
        now.missing.append(QStringLiteral("no SatNOGS DB API token: set the API token in Station… (it is on your "
                                          "SatNOGS DB profile page)"));
    return now;
}

// Lives on the run's thread: the archive and the pull on it are made, used and ended there.
class PullRun::Worker : public QObject
{
public:
    Worker(PullRun* owner, std::string archive, share::PullSettings settings)
        : m_owner(owner)
        , m_archive(std::move(archive))
        , m_settings(std::move(settings))
    {
    }

    void start()
    {
        try {
            m_archive.open();
        } catch (const archive::ArchiveError& error) {
            tell([reason = QString::fromUtf8(error.what())](PullRun* owner) { emit owner->failed(reason); });
            return;
        }
        m_pull = std::make_unique<share::SatnogsPull>(m_archive.archive());
        connect(m_pull.get(), &share::SatnogsPull::progress, this, [this](std::uint64_t pages, std::uint64_t frames) {
            tell([=](PullRun* owner) { emit owner->progress(pages, frames); });
        });
        connect(m_pull.get(), &share::SatnogsPull::waiting, this,
            [this](const QString& reason, std::chrono::milliseconds delay) {
                const QString text
                    = QString::fromStdString(share::WaitText(reason.toStdString(), delay, "asking again"));
                tell([text](PullRun* owner) { emit owner->waiting(text); });
            });
        connect(m_pull.get(), &share::SatnogsPull::finished, this, [this](const share::PullSummary& summary) {
            tell([summary](PullRun* owner) { emit owner->finished(summary); });
        });
        m_pull->start(m_settings);
    }

    void cancel()
    {
        if (m_pull)
            m_pull->cancel();
    }

    // Called from any thread: once the archive is open, a cancel keeps what was received.
    share::RunArchive& archive() { return m_archive; }

    // Ends everything made on this thread, before the thread ends; a pull still running is
    // cancelled, so that the rows received are written.
    void end()
    {
        if (m_pull) {
            m_pull->disconnect(this);
            m_pull->cancel();
        }
        // In this order: the pull uses the archive.
        m_pull.reset();
        m_archive.close();
    }

private:
    template <typename Emit> void tell(Emit emitIt) { share::TellOwner(m_owner, std::move(emitIt)); }

    PullRun* m_owner;
    share::RunArchive m_archive;
    const share::PullSettings m_settings;
    std::unique_ptr<share::SatnogsPull> m_pull;
};

PullRun::PullRun(const QString& archive, const share::PullSettings& settings, QObject* parent)
    : QObject(parent)
    , m_run(QStringLiteral("SatNOGS DB pull"), this, archive.toStdString(), settings)
{
}

PullRun::~PullRun()
{
    m_run.stop(QDeadlineTimer(kEndGrace), [this] { m_run.worker().archive().interrupt(); });
}

void PullRun::start()
{
    m_run.post([](Worker& worker) { worker.start(); });
}

void PullRun::cancel()
{
    // Nothing received yet: the archive's opening need not be waited for.
    m_run.worker().archive().stopOpening();
    m_run.post([](Worker& worker) { worker.cancel(); });
}

} // namespace orvex::ui
