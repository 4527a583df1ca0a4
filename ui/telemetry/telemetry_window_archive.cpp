// The Telemetry window's other source: every frame of the station archive.
#include "ui/telemetry/telemetry_window.h"

#include "station/station_settings.h"
#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"
#include "ui/telemetry/archive_loader.h"
#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/archived_frame_dialog.h"
#include "ui/telemetry/source_bar.h"
#include "ui/telemetry/telemetry_model.h"
#include "ui/telemetry/telemetry_plot.h"

#include <QApplication>
#include <QLabel>

#include <exception>

namespace orvex::ui {

namespace {

QString ArchiveStateText(const ArchiveSnapshot& snapshot)
{
    const QString name = QString::fromStdString(snapshot.archiveName);
    const QString receivedBy = snapshot.query.station
        ? QStringLiteral(" received by %1").arg(QString::fromStdString(*snapshot.query.station))
        : QString();
    if (snapshot.frameCount() == 0)
        return QStringLiteral("%1: no frame").arg(name) + receivedBy
            + (snapshot.query.fromMs ? QStringLiteral(" on these days") : QString());
    return QStringLiteral("%1: %2 frames").arg(name).arg(snapshot.frameCount()) + receivedBy;
}

} // namespace

bool TelemetryWindow::isReadingArchive() const
{
    return m_loader->isLoading();
}

void TelemetryWindow::sourceChanged()
{
    updateTitle();
    if (m_sourceBar->source() == SourceBar::Source::Archive) {
        // The capture's table is built again when it is shown again; the archive may be big.
        forgetTable();
        readArchive();
        return;
    }
    m_loader->cancel();
    m_archive.reset();
    m_sourceBar->showArchiveState(QString());
    if (isVisible())
        buildTable();
    else
        showContents();
}

void TelemetryWindow::archiveChanged()
{
    if (m_sourceBar->source() == SourceBar::Source::Archive)
        readArchive();
}

void TelemetryWindow::stationChanged()
{
    if (m_sourceBar->source() != SourceBar::Source::Archive)
        return;
    const station::StationSettings station = station::LoadStationSettings();
    // Another call sign changes what "Only my station" keeps, or only whether it can be ticked.
    const std::optional<std::string> ownBefore = m_sourceBar->query().station;
    m_sourceBar->setOwnStation(station.callSign);
    if (station.archive != m_archiveLocation || m_sourceBar->query().station != ownBefore)
        readArchive();
}

void TelemetryWindow::readArchive()
{
    if (m_sourceBar->source() != SourceBar::Source::Archive)
        return;
    const station::StationSettings station = station::LoadStationSettings();
    m_archiveLocation = station.archive;
    m_sourceBar->setOwnStation(station.callSign);
    m_loader->load(m_archiveLocation, m_sourceBar->query());
    // Nothing old stays on display while the archive is read.
    m_archive.reset();
    showContents();
    m_sourceBar->showArchiveState(QStringLiteral("Reading the station archive…"));
}

void TelemetryWindow::archiveLoaded(std::shared_ptr<ArchiveSnapshot> snapshot)
{
    m_archive = std::move(snapshot);
    showContents();
    m_sourceBar->showArchiveState(ArchiveStateText(*m_archive));
    m_sourceBar->showSpan(m_archive->firstMs, m_archive->lastMs);
    emit archiveShown();
}

void TelemetryWindow::archiveFailed(const QString& reason)
{
    m_archive.reset();
    showContents();
    // Said once, in the window: no box over it as well.
    m_sourceBar->showArchiveState(reason, true);
    emit archiveShown();
}

void TelemetryWindow::showArchivedFrame(std::size_t frame)
{
    if (!m_archive || frame < 1 || frame > m_archive->frameCount())
        return;
    // The snapshot keeps no bytes: the frame is read again, with its receptions.
    std::string bytes;
    std::string stations;
    archive::ArchivedFrame archived;
    std::variant<std::vector<archive::Reception>, QString> receptions;
    QString failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const archive::Archive reader(m_archiveLocation.toStdString(), archive::ArchiveAccess::Read);
        const bool found = reader.frame(m_archive->ids[frame - 1], [&](const archive::ArchivedFrame& read) {
            archived = read;
            bytes = read.bytes;
            stations = read.stations;
        });
        if (found)
            receptions = reader.receptions(archived.id);
        else
            failure = QStringLiteral("This frame is no longer in the archive %1 as it was read: Reload reads it again.")
                          .arg(QString::fromStdString(reader.name()));
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        m_messages.showError(this, failure);
        return;
    }
    archived.bytes = bytes;
    archived.stations = stations;
    auto* dialog = new ArchivedFrameDialog(archived, receptions, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

} // namespace orvex::ui
