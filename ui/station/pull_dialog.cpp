#include "ui/station/pull_dialog.h"

#include "ui/station/pull_run.h"

#include <QLabel>
#include <QProgressBar>

namespace orvex::ui {

namespace {

// "From https://…, NORAD ID 99999, into the default archive".
QString TargetText(const PullNowSettings& now)
{
    QString text = QStringLiteral("From %1").arg(QString::fromStdString(now.settings.server));
    if (now.settings.noradId != 0)
        text += QStringLiteral(", NORAD ID %1").arg(now.settings.noradId);
    return text + QStringLiteral(", into %1").arg(RunArchiveName(now.archive));
}

} // namespace

PullDialog::PullDialog(const station::StationSettings& station, QWidget* parent)
    : RunDialog(QStringLiteral("pullDialog"), QStringLiteral("Get frames from the SatNOGS DB"), parent)
{
    const PullNowSettings now = PullNowSettingsOf(station);
    m_target->setText(TargetText(now));
    // The DB does not say how many pages there are: the bar is busy until the last.
    m_progress->setRange(0, 0);
    layOut();
    // Nothing that could ask is made before the settings are whole.
    if (!now.missing.isEmpty()) {
        refuseStart(QStringLiteral("Nothing was asked: the station settings are incomplete."), now.missing);
        return;
    }
    m_run = new PullRun(now.archive, now.settings, this);
    connect(m_run, &PullRun::progress, this, &PullDialog::showProgress);
    connect(m_run, &PullRun::waiting, this, &PullDialog::showWaiting);
    connect(m_run, &PullRun::finished, this, &PullDialog::pullFinished);
    connect(m_run, &PullRun::failed, this, [this](const QString& reason) {
        endUnopened(reason, QStringLiteral("Nothing was asked."));
        if (m_cancelled)
            QDialog::reject();
    });
}

void PullDialog::startRun()
{
    begin(QStringLiteral("Asking for the first page…"));
    m_run->start();
}

void PullDialog::cancelRun()
{
    // Out of sight at once; the dialog goes when the pull has written what it had.
    m_cancelled = true;
    m_run->cancel();
    hide();
}

void PullDialog::showProgress(std::uint64_t pages, std::uint64_t frames)
{
    m_progress->setFormat(CountText(pages, "page", "pages"));
    m_current->setText(QStringLiteral("%1 in: %2 so far")
                           .arg(CountText(pages, "page", "pages"), CountText(frames, "frame", "frames")));
}

void PullDialog::showWaiting(const QString& reason)
{
    m_current->setText(reason);
}

void PullDialog::pullFinished(const share::PullSummary& summary)
{
    m_progress->setRange(0, 1);
    m_progress->setValue(summary.stop == share::PullStop::None ? 1 : 0);
    m_progress->setFormat(CountText(summary.pages, "page", "pages"));
    QStringList lines;
    // Why it stopped, as the command line says it, then its end lines.
    if (!summary.reason.empty()) {
        QString reason = QString::fromStdString(summary.reason);
        reason[0] = reason[0].toUpper();
        lines.append(reason);
    }
    for (const std::string& line : share::PullSummaryLines(summary))
        lines.append(QString::fromStdString(line));
    end(EndState(summary.stop), lines.join(QLatin1Char('\n')));
    if (summary.newReceptions > 0)
        emit archiveChanged();
    if (m_cancelled)
        QDialog::reject();
}

} // namespace orvex::ui
