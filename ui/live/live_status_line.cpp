/*
 * Turns session status, sharing counts and notices into text on the status bar. showStatus stores
 * the status and draws it through showStateText, which m_countdown calls again each second while
 * the phase is Retrying. showNotice records the text, its time and its repeats, and showNoticeText
 * draws them, either at once or when m_noticeTimer fires. hide() stops both timers and empties the
 * stored status and notice.
 */
#include "ui/live/live_status_line.h"

#include "share/share_summary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace orvex::ui {

namespace {

constexpr int kCountdownMs = 1000;

// A long path or reason must not widen the fixed window: the label takes the room there is
// and the whole text stays in its tooltip.
QLabel* LineLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

void SetLineText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setToolTip(text);
}

QString StoppedText(const live::LiveStatus& status, bool following)
{
    const QString frames = status.framesReceived == 1 ? QStringLiteral("1 frame received")
                                                      : QStringLiteral("%1 frames received").arg(status.framesReceived);
    // Both values go in with one arg call, so a source that itself contains "%2" is not taken for
    // a place marker.
    return following ? QStringLiteral("stopped following %1, %2").arg(status.source, frames)
                     : QStringLiteral("stopped receiving from %1, %2").arg(status.source, frames);
}

} // namespace

LiveStatusLine::LiveStatusLine(QStatusBar* bar)
    : QObject(bar)
    , m_bar(bar)
{
    // The bar is the parent of this widget, and the labels are its children, so Qt deletes them
    // all with the bar.
    auto* lines = new QWidget(bar);
    m_state = LineLabel(QStringLiteral("liveState"), lines);
    m_sharing = new QLabel(lines);
    m_sharing->setObjectName(QStringLiteral("liveSharing"));
    m_sharing->setTextFormat(Qt::PlainText);
    m_sharing->hide();
    m_notice = LineLabel(QStringLiteral("liveNotice"), lines);
    m_notice->hide();
    auto* stateRow = new QHBoxLayout;
    stateRow->setSpacing(12);
    // The stretch gives the state all the width that the sharing text leaves over.
    stateRow->addWidget(m_state, 1);
    stateRow->addWidget(m_sharing);
    auto* layout = new QVBoxLayout(lines);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(stateRow);
    layout->addWidget(m_notice);
    m_bar->setObjectName(QStringLiteral("liveStatusLine"));
    m_bar->setSizeGripEnabled(false);
    m_bar->addWidget(lines, 1);
    m_bar->hide();

    m_countdown.setInterval(kCountdownMs);
    connect(&m_countdown, &QTimer::timeout, this, &LiveStatusLine::showStateText);
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(kNoticeIntervalMs);
    connect(&m_noticeTimer, &QTimer::timeout, this, &LiveStatusLine::showNoticeText);
}

void LiveStatusLine::showStatus(const live::LiveStatus& status)
{
    // A Stopped status leaves the flag as the last running phase set it, which is what StoppedText
    // needs.
    if (status.phase != live::LivePhase::Stopped)
        m_following = status.phase == live::LivePhase::Following;
    // Compared with the previous status, so this must come before m_status is replaced. A repeat
    // of the same retry keeps its deadline; setting it again would start the countdown over.
    const bool newRetry = status.phase == live::LivePhase::Retrying
        && (m_status.phase != live::LivePhase::Retrying || status.retryInSeconds != m_status.retryInSeconds
            || status.lastError != m_status.lastError);
    if (newRetry)
        m_retryAt = QDateTime::currentDateTimeUtc().addSecs(status.retryInSeconds);
    m_status = status;
    if (status.phase == live::LivePhase::Retrying)
        m_countdown.start();
    else
        m_countdown.stop();
    // Drawn at once, because the countdown timer first fires a whole second later.
    showStateText();
    m_bar->show();
}

void LiveStatusLine::showStateText()
{
    if (m_status.phase == live::LivePhase::Stopped) {
        SetLineText(m_state, StoppedText(m_status, m_following));
        return;
    }
    live::LiveStatus shown = m_status;
    if (shown.phase == live::LivePhase::Retrying) {
        // Rounded up: the line says "retrying in 1 s" until the attempt starts.
        const qint64 leftMs = QDateTime::currentDateTimeUtc().msecsTo(m_retryAt);
        // With 2300 ms left, (2300 + 999) / 1000 gives 3. A deadline already past gives 1, and a
        // clock set back cannot show more than the announced delay.
        shown.retryInSeconds
            = static_cast<int>(std::min<qint64>(std::max<qint64>((leftMs + 999) / 1000, 1), m_status.retryInSeconds));
    }
    SetLineText(m_state, live::StatusText(shown));
}

void LiveStatusLine::showNotice(const QString& text)
{
    if (text == m_lastNotice)
        ++m_noticeRepeats;
    else
        m_noticeRepeats = 1;
    m_lastNotice = text;
    m_lastNoticeAt = QDateTime::currentDateTimeUtc();
    // The first notice is drawn at once and starts the interval; those that come during it are
    // only recorded. Equal notices at 0, 100 and 200 ms are drawn at 0 and again at 250 ms with
    // "(3 times)". A different text replaces the recorded one and counts from 1.
    if (!m_noticeTimer.isActive()) {
        showNoticeText();
        m_noticeTimer.start();
    }
}

void LiveStatusLine::showSharing(std::size_t shared, std::size_t waiting, std::size_t refused)
{
    m_sharing->setText(QString::fromStdString(share::LiveShareStatus(shared, waiting, refused)));
    m_sharing->show();
    m_bar->show();
}

void LiveStatusLine::showNoticeText()
{
    if (m_lastNotice.isEmpty())
        return;
    QString text = m_lastNoticeAt.toString(QStringLiteral("HH:mm:ss 'UTC: '")) + m_lastNotice;
    if (m_noticeRepeats > 1)
        text += QStringLiteral(" (%1 times)").arg(m_noticeRepeats);
    SetLineText(m_notice, text);
    m_notice->show();
    m_bar->show();
}

void LiveStatusLine::hide()
{
    m_countdown.stop();
    // If the interval kept running, the first notice after hide() would wait for it instead of
    // being drawn at once.
    m_noticeTimer.stop();
    m_status = {};
    m_lastNotice.clear();
    m_noticeRepeats = 0;
    m_notice->clear();
    m_notice->hide();
    m_sharing->clear();
    m_sharing->hide();
    m_bar->hide();
}

} // namespace orvex::ui
