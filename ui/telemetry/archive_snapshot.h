#pragma once

#include "archive/archive.h"
#include "decode/capture_data.h"
#include "decode/telemetry_table.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::ui {

// The station archive's frames as the Telemetry window shows them, read in one pass: the frames
// as a capture of their own (unescaped bytes and reception times, in the archive's order: by
// time, then those without one), the telemetry table built from them, and per frame its id in
// the archive and the stations that received it. A million frames cost about what a capture of
// a million frames costs; the call-sign lists are kept once each, not once per frame.
struct ArchiveSnapshot
{
    std::string archiveName; // as the archive names itself in messages
    archive::FrameQuery query; // what was read
    TCaptureData frames;
    TelemetryTable table;
    std::vector<std::int64_t> ids; // frame i's id in the archive (0-based i)
    std::vector<std::uint32_t> stationLists; // frame i's entry in stations
    std::vector<std::string> stations; // the distinct call-sign lists, one blank between
    std::int64_t firstMs = archive::kNoTime; // the earliest reception time read, if any
    std::int64_t lastMs = archive::kNoTime; // the latest

    std::size_t frameCount() const { return ids.size(); }
    // The call signs that received frame i (0-based).
    std::string_view stationsOf(std::size_t i) const { return stations[stationLists[i]]; }
    // Frame i (0-based) as the archive hands it out, its views into this snapshot.
    archive::ArchivedFrame frame(std::size_t i) const;
};

// Reads the frames query selects from archive; gives nothing when cancelled turns true first.
// Throws archive::ArchiveError when the archive fails.
std::optional<ArchiveSnapshot> ReadArchiveSnapshot(
    const archive::Archive& archive, const archive::FrameQuery& query, const std::atomic<bool>& cancelled);

// Returns the CSV of one kind's frames in a snapshot, as `orvex-decode --csv KIND --archive`
// writes it for the same frames: "time_utc,stations," and the kind's columns.
std::string ArchiveCsv(const ArchiveSnapshot& snapshot, FrameKind kind);

// The eight bytes of a reception-time record as a capture logger writes one and the decoder reads
// it: 0x00, 0x00, then the milliseconds since 1970 UTC as six big-endian bytes.
std::string TimeRecordOf(std::int64_t timeMs);

} // namespace orvex::ui
