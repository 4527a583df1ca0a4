#pragma once

#include "archive/archive.h"
#include "decode/byte_list.h"
#include "decode/telemetry_table.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::ui {

// The station archive's frames as the Telemetry window shows them, in the archive's order (by
// time, then those without one): the telemetry table of their values, and per frame its id in
// the archive and the stations that received it. The frames' bytes are not kept: they are read
// and decoded a batch at a time, and a frame is read again by its id when it is to be shown
// whole. So a million frames cost about what their values do (some 60 MB), and each distinct
// list of call signs is kept once.
struct ArchiveSnapshot
{
    std::string archiveName; // as the archive names itself in messages
    archive::FrameQuery query; // what was read
    TelemetryTable table;
    std::vector<std::int64_t> ids; // frame i's id in the archive (0-based i)
    std::vector<std::uint32_t> stationLists; // frame i's entry in stations
    std::vector<std::string> stations; // the distinct call-sign lists, one blank between
    ByteList messages; // the text of each row of the messages table, Windows-1252
    std::int64_t firstMs = archive::kNoTime; // the earliest reception time read, if any
    std::int64_t lastMs = archive::kNoTime; // the latest

    std::size_t frameCount() const { return ids.size(); }
    // The call signs that received frame i (0-based).
    std::string_view stationsOf(std::size_t i) const { return stations[stationLists[i]]; }
};

// Reads the frames query selects from archive; gives nothing when cancelled turns true first.
// The archive is read on the calling thread while the frames read so far are decoded on another.
// Throws archive::ArchiveError when the archive fails.
std::optional<ArchiveSnapshot> ReadArchiveSnapshot(
    const archive::Archive& archive, const archive::FrameQuery& query, const std::atomic<bool>& cancelled);

// Returns the CSV of one kind's frames that query selects, read from archive as
// `orvex-decode --csv KIND --archive` reads and writes them.
std::string ArchiveCsv(const archive::Archive& archive, archive::FrameQuery query, FrameKind kind);

} // namespace orvex::ui
