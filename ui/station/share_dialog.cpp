/*
 * Shows one sending of the pending receptions, from the settings check to the summary. The
 * constructor makes the SharingRun only when no setting is missing; otherwise start() shows the
 * refusal and m_run stays null. The run's signals drive the progress bar and the current line, and
 * its finished or failed signal leads to the end. The Cancel button's enabled state doubles as the
 * mark of a cancel: cancelRun() disables it, and showProgress() and showWaiting() then leave the
 * current line alone.
 */
#include "ui/station/share_dialog.h"

#include "share/sharing_run.h"
#include "ui/station/share_run.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace orvex::ui {

namespace {

// "From the default archive, PY2XYZ's receptions, NORAD ID 99999, to" and the server on a line
// of its own, where wrapping cannot break it at a '/' or a '-'.
QString TargetText(const ShareNowSettings& now)
{
    const share::ShareSettings& settings = now.settings;
    QString text = QStringLiteral("From %1").arg(RunArchiveName(now.archive));
    // The call sign and the NORAD ID may be missing here, since the target is shown even when the
    // run is refused.
    if (!settings.callSign.empty())
        text += QStringLiteral(", %1's receptions").arg(QString::fromStdString(settings.callSign));
    if (settings.noradId)
        text += QStringLiteral(", NORAD ID %1").arg(*settings.noradId);
    return text + QStringLiteral(", to\n%1").arg(QString::fromStdString(settings.server));
}

QString Lines(const std::vector<std::string>& lines)
{
    QStringList text;
    for (const std::string& line : lines)
        text.append(QString::fromStdString(line));
    return text.join(QLatin1Char('\n'));
}

// QProgressBar counts in int, so a larger count stops at INT_MAX instead of wrapping.
int ClampedInt(std::size_t count)
{
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX));
}

} // namespace

ShareDialog::ShareDialog(const station::StationSettings& station, QWidget* parent)
    : RunDialog(QStringLiteral("shareDialog"), QStringLiteral("Share now"), parent)
{
    const ShareNowSettings now = ShareNowSettingsOf(station);
    m_target->setText(TargetText(now));
    // Wide enough for the server's line, up to most of the screen.
    const int serverWidth = m_target->fontMetrics().horizontalAdvance(QString::fromStdString(now.settings.server));
    // The limit is nine tenths of the available width, 1728 pixels of 1920.
    m_target->setMinimumWidth(std::min(serverWidth + 2, screen()->availableGeometry().width() * 9 / 10));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%v of %m"));
    layOut();
    // Nothing is made that could send before the settings are whole and sharing is on.
    if (!now.missing.isEmpty()) {
        refuseStart(station.sharing ? QStringLiteral("Nothing was sent: the station settings are incomplete.")
                                    : QStringLiteral("Nothing was sent: sharing is off."),
            now.missing);
        return;
    }
    m_run = new share::SharingRun(now.archive, now.settings, share::SharingRun::Mode::Batch, this);
    connect(m_run, &share::SharingRun::progress, this, &ShareDialog::showProgress);
    connect(m_run, &share::SharingRun::waiting, this, &ShareDialog::showWaiting);
    connect(m_run, &share::SharingRun::finished, this, &ShareDialog::runFinished);
    connect(m_run, &share::SharingRun::failed, this,
        [this](const QString& reason) { endUnopened(reason, QStringLiteral("Nothing was sent.")); });
}

void ShareDialog::startRun()
{
    begin(QStringLiteral("Looking for the receptions not shared yet…"));
    m_run->start();
}

void ShareDialog::cancelRun()
{
    // m_running stays set until the run's finished or failed signal, so the window stays open
    // until then, even when its title bar's button was used.
    m_run->cancel();
    m_buttons->button(QDialogButtonBox::Cancel)->setEnabled(false);
    m_current->setText(QStringLiteral("Stopping after the answer to the frame under way…"));
}

void ShareDialog::showProgress(std::size_t shared, std::size_t refused, std::size_t waiting)
{
    const std::size_t answered = shared + refused;
    // With 3 shared, 1 refused and 6 waiting the bar stands at 4 of 10. With all counts 0 the
    // maximum is still 1, as a range of 0 to 0 would show a busy bar.
    m_progress->setRange(0, std::max(1, ClampedInt(answered + waiting)));
    m_progress->setValue(ClampedInt(answered));
    if (m_buttons->button(QDialogButtonBox::Cancel)->isEnabled()) {
        m_current->setText(waiting == 0
                ? QStringLiteral("Sharing…")
                : QStringLiteral("Sharing: %1 answered, %2 waiting").arg(answered).arg(waiting));
    }
}

void ShareDialog::showWaiting(const QString& reason)
{
    if (m_buttons->button(QDialogButtonBox::Cancel)->isEnabled())
        m_current->setText(reason);
}

void ShareDialog::runFinished(const share::ShareSummary& summary)
{
    // With no reception counted the bar would stand empty, so it is filled and a text replaces its
    // numbers.
    if (summary.shared + summary.refused + summary.leftForLater == 0) {
        m_progress->setFormat(QStringLiteral("nothing was waiting"));
        m_progress->setValue(m_progress->maximum());
    }
    QString lines = Lines(share::SummaryLines(summary));
    // The window names its own field, not the command line's option.
    lines.replace(QString::fromUtf8(share::kCheckNoradId.data(), static_cast<qsizetype>(share::kCheckNoradId.size())),
        QStringLiteral("check the NORAD ID in Station…"));
    end(EndState(summary.stop), lines);
}

} // namespace orvex::ui
