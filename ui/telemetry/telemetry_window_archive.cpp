// The Telemetry window's station archive source: what a change of source drops and loads, reading
// every frame of the archive (again as the station settings and the bar change), and one frame shown
// on its own.
#include "ui/telemetry/telemetry_window.h"

#include "station/station_settings.h"
#include "ui/message_boxes.h"
#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/archived_frame_dialog.h"
#include "ui/telemetry/source_bar.h"

#include <QApplication>

namespace orvex::ui {

void TelemetryWindow::sourceChanged()
{
    updateTitle();
    // Only the source on display keeps its table: the other is built or read again when it is
    // shown again, and the archive may be big.
    m_capture.forget();
    m_archive.cancel();
    m_sourceBar->showArchiveState(QString());
    // The archive is read at once; the capture's table is built while the window is shown.
    if (showsArchive() || isVisible())
        loadSource();
    else
        showContents();
}

void TelemetryWindow::archiveChanged()
{
    readArchive();
}

void TelemetryWindow::stationChanged()
{
    if (!showsArchive())
        return;
    const station::StationSettings station = station::LoadStationSettings();
    // Another call sign changes what "Only my station" keeps, or only whether it can be ticked.
    const std::optional<std::string> ownBefore = m_sourceBar->query().station;
    m_sourceBar->setOwnStation(station.callSign);
    if (station.archive != m_archive.location() || m_sourceBar->query().station != ownBefore)
        readArchiveAt(station.archive);
}

void TelemetryWindow::readArchive()
{
    if (!showsArchive())
        return;
    const station::StationSettings station = station::LoadStationSettings();
    m_sourceBar->setOwnStation(station.callSign);
    readArchiveAt(station.archive);
}

void TelemetryWindow::readArchiveAt(const QString& location)
{
    m_archive.read(location, m_sourceBar->query());
    showContents();
    m_sourceBar->showArchiveState(QStringLiteral("Reading the station archive…"));
}

void TelemetryWindow::archiveLoaded(std::shared_ptr<ArchiveSnapshot> snapshot)
{
    m_archive.setSnapshot(std::move(snapshot));
    showContents();
    m_sourceBar->showArchiveState(m_archive.stateText());
    m_sourceBar->showSpan(m_archive.snapshot()->firstMs, m_archive.snapshot()->lastMs);
    emit archiveShown();
}

void TelemetryWindow::archiveFailed(const QString& reason)
{
    showContents();
    // Said once, in the window: no box over it as well.
    m_sourceBar->showArchiveState(reason, true);
    emit archiveShown();
}

void TelemetryWindow::showArchivedFrame(std::size_t frame)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<ArchivedFrameRead> read = m_archive.readFrame(frame);
    QApplication::restoreOverrideCursor();
    if (!read)
        return;
    if (!read->failure.isEmpty()) {
        m_messages.showError(this, read->failure);
        return;
    }
    auto* dialog = new ArchivedFrameDialog(read->frame(), read->receptions, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

} // namespace orvex::ui
