#include "ui/live/live_controller.h"

#include "live/kiss_client.h"
#include "live/live_session.h"
#include "station/station_settings.h"
#include "station/sharing_checks.h"
#include "ui/live/live_display.h"
#include "ui/live/live_status_line.h"

namespace orvex::ui {

namespace {

// Why received frames cannot be filed under the station's call sign, so that they are received
// and logged but not archived; empty when they can.
QString UnfiledReason(const station::StationSettings& station)
{
    if (station.callSign.isEmpty())
        return QStringLiteral("the frames are not archived: no call sign; set the call sign in Station…");
    if (const std::string problem = station::CallSignProblemOf(station); !problem.empty())
        return QStringLiteral("the frames are not archived: %1; correct it in Station…")
            .arg(QString::fromStdString(problem));
    return {};
}

} // namespace

LiveController::LiveController(CaptureData& data, MainWindowState& state, QStatusBar* statusBar, QObject* parent)
    : QObject(parent)
    , m_data(data)
    , m_state(state)
    , m_statusLine(new LiveStatusLine(statusBar))
    , m_firstRetryDelay(live::KissClient::kFirstRetryDelay)
    , m_longestRetryDelay(live::KissClient::kLongestRetryDelay)
{
    setObjectName(QStringLiteral("liveController"));
}

LiveController::~LiveController()
{
    dropSession();
}

void LiveController::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    m_firstRetryDelay = first;
    m_longestRetryDelay = longest;
    if (m_session)
        m_session->setRetryDelays(first, longest);
}

// Each start gets a session of its own, so that one that cannot start leaves the running one
// untouched.
std::unique_ptr<live::LiveSession> LiveController::newSession()
{
    auto session = std::make_unique<live::LiveSession>(m_data);
    session->setRetryDelays(m_firstRetryDelay, m_longestRetryDelay);
    // Every frame goes into the station archive, as on the command line, unless the station
    // settings say "Keep received frames in the archive" no; with "Share frames with the SatNOGS
    // DB" on, the station's receptions are shared from there as they come.
    const station::StationSettings station = station::LoadStationSettings();
    if (station.keepReceivedFrames && UnfiledReason(station).isEmpty()) {
        live::ArchiveTarget target{station.archive, station.callSign, std::nullopt};
        if (station.sharing)
            target.sharing = station::ShareSettingsOf(station).settings;
        session->setArchive(target);
    }
    return session;
}

QString LiveController::connectToModem(const ConnectSettings& settings)
{
    auto session = newSession();
    const QString logPath = settings.logging ? settings.logPath : QString();
    QString error;
    if (!session->connectToModem(settings.host, settings.port, logPath, &error))
        return error;
    // Without a log the capture has no file: the path box names the source.
    const QString shownPath
        = settings.logging ? logPath : QStringLiteral("%1 (not logged)").arg(session->status().source);
    adopt(std::move(session), shownPath);
    return {};
}

QString LiveController::followCapture(const QString& path)
{
    auto session = newSession();
    QString error;
    // The file's records up to now are read before this returns.
    if (!session->followCapture(path, &error))
        return error;
    adopt(std::move(session), path);
    return {};
}

void LiveController::adopt(std::unique_ptr<live::LiveSession> session, const QString& shownPath)
{
    // The new session has already emptied the capture; the old one must not touch it again.
    dropSession();
    m_session = std::move(session);
    m_shownPath = shownPath;
    connect(m_session.get(), &live::LiveSession::framesAdded, this, &LiveController::onFramesAdded);
    connect(m_session.get(), &live::LiveSession::captureReset, this, &LiveController::onCaptureReset);
    connect(m_session.get(), &live::LiveSession::statusChanged, this, &LiveController::onStatusChanged);
    connect(m_session.get(), &live::LiveSession::notice, m_statusLine, &LiveStatusLine::showNotice);
    connect(m_session.get(), &live::LiveSession::sharingChanged, m_statusLine, &LiveStatusLine::showSharing);

    m_statusLine->hide();
    ShowLiveWaiting(m_state, shownPath);
    ShowLiveFrames(m_state, m_data, true);
    m_active = true;
    emit captureReplaced(shownPath);
    emit activeChanged(true);
    emit displayChanged();
    onStatusChanged(m_session->status());
    const station::StationSettings station = station::LoadStationSettings();
    if (station.sharing && !station.keepReceivedFrames) {
        m_statusLine->showNotice(QStringLiteral("the frames are not shared with the SatNOGS DB: they are shared from "
                                                "the archive, and \"Keep received frames in the archive\" is off"));
    } else if (const QString unfiled = UnfiledReason(station); station.keepReceivedFrames && !unfiled.isEmpty()) {
        m_statusLine->showNotice(unfiled);
    }
}

void LiveController::dropSession()
{
    if (!m_session)
        return;
    // Stopping reports a last status, which would reach a window already going away.
    m_session->disconnect(this);
    m_session->disconnect(m_statusLine);
    m_session.reset();
}

void LiveController::stop()
{
    if (!m_session || !m_session->isActive())
        return;
    m_session->stop();
}

void LiveController::forget()
{
    dropSession();
    m_statusLine->hide();
    if (m_active) {
        m_active = false;
        emit activeChanged(false);
    }
}

bool LiveController::isActive() const
{
    return m_active;
}

void LiveController::onFramesAdded()
{
    ShowLiveFrames(m_state, m_data, FollowsLastFrame(m_state));
    emit displayChanged();
    emit framesAdded(m_data.frameCount);
}

void LiveController::onCaptureReset()
{
    // The followed file was replaced or shrank: its records are read again from its start.
    ShowLiveWaiting(m_state, m_shownPath);
    emit displayChanged();
    emit captureReplaced(m_shownPath);
}

void LiveController::onStatusChanged(const live::LiveStatus& status)
{
    m_statusLine->showStatus(status);
    const bool active = status.phase != live::LivePhase::Stopped;
    if (active == m_active)
        return;
    m_active = active;
    if (!active) {
        ShowLiveStopped(m_state, status.framesReceived, m_data.frameCount);
        emit displayChanged();
    }
    emit activeChanged(active);
}

} // namespace orvex::ui
