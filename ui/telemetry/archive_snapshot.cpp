#include "ui/telemetry/archive_snapshot.h"

#include "archive/archive_export.h"

#include <unordered_map>

namespace orvex::ui {

namespace {

// Room reserved per frame for its bytes: a beacon is about a hundred.
constexpr std::size_t kBytesPerFrame = 112;

// Gives each distinct call-sign list one number. Neighbouring frames mostly share a list, so
// the last one is tried before the map.
class StationLists
{
public:
    explicit StationLists(std::vector<std::string>& lists)
        : lists_(lists)
    {
    }

    std::uint32_t numberOf(std::string_view stations)
    {
        if (last_ < lists_.size() && lists_[last_] == stations)
            return last_;
        const auto [at, added] = numbers_.try_emplace(std::string(stations), static_cast<std::uint32_t>(lists_.size()));
        if (added)
            lists_.emplace_back(stations);
        last_ = at->second;
        return last_;
    }

private:
    std::vector<std::string>& lists_;
    std::unordered_map<std::string, std::uint32_t> numbers_;
    std::uint32_t last_ = UINT32_MAX;
};

} // namespace

archive::ArchivedFrame ArchiveSnapshot::frame(std::size_t i) const
{
    archive::ArchivedFrame frame;
    frame.id = ids[i];
    frame.timeMs = table.timeMs(i) == kUnknownTime ? archive::kNoTime : table.timeMs(i);
    frame.kind = table.kind(i);
    frame.stations = stationsOf(i);
    frame.bytes = frames.DecodedLines[i];
    return frame;
}

std::optional<ArchiveSnapshot> ReadArchiveSnapshot(
    const archive::Archive& archive, const archive::FrameQuery& query, const std::atomic<bool>& cancelled)
{
    ArchiveSnapshot snapshot;
    snapshot.archiveName = archive.name();
    snapshot.query = query;
    const std::uint64_t expected = archive.frameCount(query);
    TCaptureData& frames = snapshot.frames;
    frames.DecodedLines.reserve(expected, expected * kBytesPerFrame);
    frames.TimeLines.reserve(expected, expected * 8);
    frames.FrameTimeRecord.reserve(expected);
    snapshot.ids.reserve(expected);
    snapshot.stationLists.reserve(expected);
    StationLists stations(snapshot.stations);
    bool stopped = false;
    archive.forEachFrame(query, [&](const archive::ArchivedFrame& frame) {
        if (cancelled) {
            stopped = true;
            return false;
        }
        if (frame.timeMs != archive::kNoTime) {
            frames.FrameTimeRecord.push_back(frames.TimeLines.size());
            frames.TimeLines.push_back(TimeRecordOf(frame.timeMs));
            snapshot.firstMs = snapshot.firstMs == archive::kNoTime ? frame.timeMs : snapshot.firstMs;
            snapshot.lastMs = frame.timeMs;
        } else {
            frames.FrameTimeRecord.push_back(kNoTimeRecord);
        }
        frames.DecodedLines.push_back(frame.bytes);
        snapshot.ids.push_back(frame.id);
        snapshot.stationLists.push_back(stations.numberOf(frame.stations));
        return true;
    });
    if (stopped)
        return std::nullopt;
    frames.FrameCount = frames.DecodedLines.size();
    snapshot.table = TelemetryTable(frames);
    return snapshot;
}

std::string ArchiveCsv(const ArchiveSnapshot& snapshot, FrameKind kind)
{
    archive::ArchiveExport exporter(archive::ExportFormat::Csv, kind);
    std::string csv = exporter.header();
    for (const std::size_t frame : snapshot.table.table(kind).frames)
        exporter.add(snapshot.frame(frame - 1), csv);
    exporter.finish(csv);
    return csv;
}

std::string TimeRecordOf(std::int64_t timeMs)
{
    std::string record(8, '\0');
    auto ms = static_cast<std::uint64_t>(timeMs);
    for (std::size_t i = 7; i >= 2; --i) {
        record[i] = static_cast<char>(ms & 0xFF);
        ms >>= 8;
    }
    return record;
}

} // namespace orvex::ui
