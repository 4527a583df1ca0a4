#pragma once

#include "live/live_session.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>

class QLabel;
class QStatusBar;

namespace orvex::ui {

// The main window's status line while a capture is received live: the state of the session
// ("connected to 127.0.0.1:8001 since 12:34:56 UTC, 12 frames received"), beside it how sharing
// goes when the frames are shared, and, below them, the last notice with its time and how often
// it came. Notices never open a box, and however fast
// they come the line is redrawn only a few times a second.
class LiveStatusLine : public QObject
{
    Q_OBJECT

public:
    // The bar is hidden until a live session starts.
    explicit LiveStatusLine(QStatusBar* bar);

    void showStatus(const live::LiveStatus& status);
    void showNotice(const QString& text);
    // Sharing with the SatNOGS DB, right of the state: "shared 12, 3 waiting, 1 refused".
    void showSharing(std::size_t shared, std::size_t waiting, std::size_t refused);
    // The capture is no longer live (a file was opened): the line goes away.
    void hide();

    // How often, at most, a notice is redrawn.
    static constexpr int kNoticeIntervalMs = 250;

private:
    void showStateText();
    void showNoticeText();

    QStatusBar* m_bar;
    QLabel* m_state;
    QLabel* m_sharing;
    QLabel* m_notice;
    live::LiveStatus m_status;
    // Whether the session last followed a file (for the text once it has stopped).
    bool m_following = false;
    // When the next attempt comes, so that "retrying in N s" counts down.
    QDateTime m_retryAt;
    QTimer m_countdown;
    QString m_lastNotice;
    QDateTime m_lastNoticeAt;
    int m_noticeRepeats = 0;
    QTimer m_noticeTimer;
};

} // namespace orvex::ui
