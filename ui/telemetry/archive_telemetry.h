#pragma once

#include "archive/archive.h"
#include "ui/telemetry/archive_loader.h"
#include "ui/telemetry/telemetry_source.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace orvex::ui {

struct ArchiveSnapshot;

// A frame of the archive read again whole, since a snapshot keeps no bytes, with its receptions;
// or why it could not be read.
struct ArchivedFrameRead
{
    QString failure; // empty when it was read
    std::int64_t id = 0;
    std::int64_t timeMs = archive::kNoTime;
    FrameKind kind = FrameKind::NoPayload;
    std::string stations;
    std::string bytes;
    std::vector<archive::Reception> receptions;

    // The frame, its texts in this object.
    archive::ArchivedFrame frame() const { return {id, timeMs, kind, stations, bytes}; }
};

// The Telemetry window's values of every frame in the station archive ("Station archive"), read
// on a thread of their own: the snapshot on display and the archive it came from.
class ArchiveTelemetry final : public TelemetrySource
{
public:
    // Its loader ends each read in loaded() or failed(), which the window hands on to
    // setSnapshot().
    ArchiveLoader& loader() { return m_loader; }
    // Reads the frames query selects from the archive at location (as the station settings name
    // it); nothing old stays on display meanwhile.
    void read(const QString& location, const archive::FrameQuery& query);
    // Shows what a read gave; nullptr when it failed.
    void setSnapshot(std::shared_ptr<ArchiveSnapshot> snapshot);
    // Stops the read under way, and forgets what was read.
    void cancel();

    const ArchiveSnapshot* snapshot() const { return m_snapshot.get(); }
    // The archive as the station settings named it when it was last read.
    const QString& location() const { return m_location; }
    // What the source bar says of the snapshot: its archive and frames, and what limited them.
    QString stateText() const;
    // Reads frame (1-based in the snapshot) again from the archive; nothing for a frame it
    // does not hold.
    std::optional<ArchivedFrameRead> readFrame(std::size_t frame) const;

    const TelemetryTable* table() const override;
    bool isLoading() const override { return m_loader.isLoading(); }
    QString windowTitle() const override { return QStringLiteral("Telemetry – station archive"); }
    QString emptyPlotText() const override { return QString(); }
    QString suggestedPath(const QString& ending) const override { return QStringLiteral("station-archive") + ending; }
    void showIn(TelemetryModel& model) const override;
    // The stations that received it.
    std::function<QString(std::size_t)> frameDescription() const override;
    // The archive's tables show no frame numbers.
    std::size_t lastFrameNumber() const override { return 0; }
    // Read again from the archive, with the same days: the snapshot keeps values, not bytes.
    SourceCsv csv(FrameKind kind) const override;

private:
    ArchiveLoader m_loader;
    std::shared_ptr<ArchiveSnapshot> m_snapshot;
    QString m_location;
};

} // namespace orvex::ui
