/*
 * Holds the snapshot last read from the station archive and answers the window from it: the table,
 * the state text and the frame descriptions. The loader does the reading and its result comes back
 * through setSnapshot(), so after read() and until that call there is no snapshot and the answers
 * are empty. Bytes and CSV rows are not in the snapshot; readFrame() and csv() open the archive at
 * m_location again for them.
 */
#include "ui/telemetry/archive_telemetry.h"

#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/telemetry_model.h"

#include <exception>

namespace orvex::ui {

void ArchiveTelemetry::read(const QString& location, const archive::FrameQuery& query)
{
    // Kept because readFrame() and csv() open the archive later and must find the one this
    // snapshot came from.
    m_location = location;
    m_loader.load(location, query);
    m_snapshot.reset();
}

void ArchiveTelemetry::setSnapshot(std::shared_ptr<ArchiveSnapshot> snapshot)
{
    m_snapshot = std::move(snapshot);
}

void ArchiveTelemetry::cancel()
{
    m_loader.cancel();
    m_snapshot.reset();
}

QString ArchiveTelemetry::stateText() const
{
    if (!m_snapshot)
        return QString();
    const QString name = QString::fromStdString(m_snapshot->archiveName);
    const archive::FrameQuery& query = m_snapshot->query;
    const QString receivedBy
        = query.station ? QStringLiteral(" received by %1").arg(QString::fromStdString(*query.station)) : QString();
    // The days are named only when nothing was found, as in "X: no frame received by Y on these
    // days".
    if (m_snapshot->frameCount() == 0)
        return QStringLiteral("%1: no frame").arg(name) + receivedBy
            + (query.fromMs ? QStringLiteral(" on these days") : QString());
    return QStringLiteral("%1: %2 frames").arg(name).arg(m_snapshot->frameCount()) + receivedBy;
}

std::optional<ArchivedFrameRead> ArchiveTelemetry::readFrame(std::size_t frame) const
{
    // Checked before the subtraction below, where 0 would wrap round. With 3 frames, 1 to 3 pass
    // and use ids[0] to ids[2].
    if (!m_snapshot || frame < 1 || frame > m_snapshot->frameCount())
        return std::nullopt;
    ArchivedFrameRead read;
    try {
        const archive::Archive reader(m_location.toStdString(), archive::ArchiveAccess::Read);
        // The fields are copied into read because the reader ends with the try block.
        const bool found = reader.frame(m_snapshot->ids[frame - 1], [&read](const archive::ArchivedFrame& archived) {
            read.id = archived.id;
            read.timeMs = archived.timeMs;
            read.kind = archived.kind;
            read.stations = archived.stations;
            read.bytes = archived.bytes;
        });
        // read.id is set only by the callback, so the receptions can be asked for only once the
        // frame was found.
        if (found)
            read.receptions = reader.receptions(read.id);
        else
            read.failure
                = QStringLiteral("This frame is no longer in the archive %1 as it was read: Reload reads it again.")
                      .arg(QString::fromStdString(reader.name()));
    } catch (const std::exception& error) {
        // When receptions() throws, the frame's fields are already filled, so callers must look at
        // failure first.
        read.failure = QString::fromUtf8(error.what());
    }
    return read;
}

const TelemetryTable* ArchiveTelemetry::table() const
{
    // The table lives in the snapshot: the pointer must not be used once read(), cancel() or
    // setSnapshot() has let that go.
    return m_snapshot ? &m_snapshot->table : nullptr;
}

void ArchiveTelemetry::showIn(TelemetryModel& model) const
{
    model.setArchive(m_snapshot.get());
}

std::function<QString(std::size_t)> ArchiveTelemetry::frameDescription() const
{
    if (!m_snapshot)
        return {};
    // The copied shared_ptr keeps this snapshot alive, so the function goes on describing the same
    // frames after a new read. Frames count from 1, as in readFrame().
    return [snapshot = m_snapshot](std::size_t frame) {
        const std::string_view stations = snapshot->stationsOf(frame - 1);
        return stations.empty() ? QStringLiteral("no call sign")
                                : QString::fromUtf8(stations.data(), static_cast<qsizetype>(stations.size()));
    };
}

SourceCsv ArchiveTelemetry::csv(FrameKind kind) const
{
    if (!m_snapshot)
        return {};
    try {
        // Uses the query the snapshot was read with, not what the window has chosen since.
        return {ArchiveCsv(
                    archive::Archive(m_location.toStdString(), archive::ArchiveAccess::Read), m_snapshot->query, kind),
            QString()};
    } catch (const std::exception& error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    }
}

} // namespace orvex::ui
