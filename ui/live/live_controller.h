#pragma once

#include "decode/capture_data.h"
#include "ui/main_window/display_states.h"
#include "ui/live/live_settings.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>

class QStatusBar;

namespace orvex::live {
class LiveSession;
struct LiveStatus;
} // namespace orvex::live

namespace orvex::ui {

class LiveStatusLine;

// Binds live reception to the main window: starts and stops a LiveSession on the window's
// capture, grows the display as satellite frames arrive (following the last frame while the
// selector stands on it) and shows the session's state and notices in the status line.
class LiveController : public QObject
{
    Q_OBJECT

public:
    LiveController(CaptureData& data, MainWindowState& state, QStatusBar* statusBar, QObject* parent = nullptr);
    ~LiveController() override;

    // Start receiving from a modem or following a capture file in place of the capture on
    // display. Each returns the reason when it cannot start; the capture, the display and the
    // session running before are then left as they were.
    QString connectToModem(const ConnectSettings& settings);
    QString followCapture(const QString& path);
    // Ends the session; its frames stay on display.
    void stop();
    // A capture opened from a file replaces the live one: the session ends and the status
    // line goes away.
    void forget();

    bool isActive() const;

    // Tests shorten the waits between connection attempts.
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);

signals:
    // The window state changed: the window shows it.
    void displayChanged();
    void activeChanged(bool active);
    // A live source replaced the capture; shownPath is what the path box shows.
    void captureReplaced(const QString& shownPath);
    // The capture gained satellite frames: the capture's frameCount is now frameCount.
    void framesAdded(std::size_t frameCount);

private:
    std::unique_ptr<live::LiveSession> newSession();
    void adopt(std::unique_ptr<live::LiveSession> session, const QString& shownPath);
    void dropSession();
    void onFramesAdded();
    void onCaptureReset();
    void onStatusChanged(const live::LiveStatus& status);

    CaptureData& m_data;
    MainWindowState& m_state;
    LiveStatusLine* m_statusLine;
    std::unique_ptr<live::LiveSession> m_session;
    QString m_shownPath;
    bool m_active = false;
    std::chrono::milliseconds m_firstRetryDelay;
    std::chrono::milliseconds m_longestRetryDelay;
};

} // namespace orvex::ui
