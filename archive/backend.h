#pragma once

// What Archive asks of a backend, and the rules both backends keep: archive/sqlite/ and
// archive/postgres/ implement it with the same files for the same jobs (backend, connection,
// schema, batch_writer, batch_rows, sharing, upgrade, forget), the same functions in the same
// order inside them. For the archive's own use: nothing outside
// archive/ includes this file, but for the archive's tests; the rest of the program uses
// archive.h and sharing.h.
#include "archive/archive.h"
#include "archive/content_hash.h"
#include "archive/sharing.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::archive {

// The schema's version in each backend. Version 2 keeps the sharing state per server as well as
// per NORAD ID; version 3 finds beacons by a key that follows their uptime, and in PostgreSQL
// indexes frames by the hour of their time and compares call signs byte by byte; version 4 keeps
// receptions pulled from a telemetry server, and per server and NORAD ID the newest time pulled;
// version 5 keeps the sharing state of receptions taken out of the archive.
inline constexpr int kPostgresSchemaVersion = 5;
inline constexpr int kSqliteSchemaVersion = 5;
// Written into every archive, so that a database of something else is never taken for one.
inline constexpr const char* kArchiveFormat = "orvex-station-archive";
// Receptions of a frame that is not a beacon are one frame when at most this far apart.
inline constexpr std::int64_t kSameFrameWindowMs = 10000;

// Frame kinds as stored (FrameKind's values): beacons are one frame whatever their times.
inline bool IsBeacon(FrameKind kind)
{
    return kind == FrameKind::Trx || kind == FrameKind::Obc;
}

// The beacons' kinds as the SQL of a read or a write names them: "(0, 1)".
inline const std::string kBeaconKindsSql = "(" + std::to_string(static_cast<int>(FrameKind::Trx)) + ", "
    + std::to_string(static_cast<int>(FrameKind::Obc)) + ")";

// Now, in ms since 1970 UTC: when a checkpoint was imported.
inline std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A time as a column holds it: NULL for none.
inline std::optional<std::int64_t> TimeOrNull(std::int64_t timeMs)
{
    return timeMs == kNoTime ? std::nullopt : std::optional<std::int64_t>(timeMs);
}

// One reception to add.
struct NewReception
{
    std::string bytes; // unescaped frame
    Digest digest; // of bytes
    FrameKind kind = FrameKind::NoPayload;
    std::int64_t timeMs = kNoTime;
    std::optional<std::uint64_t> sourceOffset; // the record's start in its capture
    // For a reception without a time: the digest of its capture's bytes up to the end of its
    // record, which makes it one reception of one capture content whatever the file is called.
    std::optional<Digest> origin;
};

// A capture content imported up to a record boundary.
struct Checkpoint
{
    std::uint64_t bytes = 0; // where a later import goes on (a ScanResult's resumeOffset)
    Digest digest{}; // of the capture's first `bytes` bytes
    std::uint64_t frames = 0; // satellite frames in those bytes
    std::string path; // as given to the import that made it
    std::string station;
};

// Receptions of one station, written in one transaction, with the checkpoint they complete.
struct ReceptionBatch
{
    std::string station;
    bool live = false;
    bool pulled = false; // from a telemetry server, whose address is sourcePath
    std::string sourcePath;
    std::vector<NewReception> receptions;
    std::optional<Checkpoint> checkpoint;
};

// How a reception came, as the column receptions.live holds it: 0 from a capture, 1 live, 2
// pulled from a telemetry server. Sharing takes only the first two (live < 2).
inline constexpr std::int64_t kStoredPulled = 2;

inline std::int64_t StoredWay(const ReceptionBatch& batch)
{
    return batch.pulled ? kStoredPulled : std::int64_t{batch.live};
}

// A reception of a capture as a scan of the capture finds it: what takes it out of the archive.
struct CaptureReception
{
    Digest digest; // of the frame's bytes
    std::int64_t timeMs = kNoTime;
    std::uint64_t sourceOffset = 0; // the record's start in the capture
    std::optional<Digest> origin; // for one without a time, as NewReception's
};

// Receptions of one capture to take out in one transaction, and the checkpoints of its content
// to take out with them.
struct ForgetBatch
{
    std::vector<std::string> stations; // the call signs the capture was imported under
    std::vector<CaptureReception> receptions;
    std::vector<Checkpoint> checkpoints;
};

struct BatchOutcome
{
    std::uint64_t newFrames = 0;
    std::uint64_t newReceptions = 0;
};

// ShareState as the column shares.state holds it.
inline std::int64_t StoredShareState(ShareState state)
{
    return static_cast<std::int64_t>(state);
}

inline ShareState ShareStateOf(std::int64_t stored)
{
    return stored == 1 ? ShareState::Sent : stored == 2 ? ShareState::Refused : ShareState::Pending;
}

// The sharing state of the receptions (see Archive's methods of the same names). Every method is
// one transaction, committed before it returns.
class SharingStore
{
public:
    virtual ~SharingStore() = default;

    virtual std::vector<PendingShare> pending(
        const ShareKey& key, const std::optional<SharePosition>& after, std::size_t limit)
        = 0;
    virtual bool recordAttempt(
        const ShareKey& key, std::int64_t receptionId, std::int64_t nowMs, std::int64_t staleBeforeMs)
        = 0;
    virtual void recordAnswer(const ShareKey& key, std::int64_t receptionId, const ShareRecord& answer) = 0;
    virtual ShareCounts counts(const ShareKey& key) = 0;
    virtual std::optional<ShareRecord> record(const ShareKey& key, std::int64_t receptionId) = 0;
};

// The sharing state of the archive on db, which must outlive it (each backend's sharing.cpp).
namespace sqlite {
class Connection;
std::unique_ptr<SharingStore> MakeSharingStore(Connection& db);
} // namespace sqlite
namespace postgres {
class Connection;
std::unique_ptr<SharingStore> MakeSharingStore(Connection& db);
} // namespace postgres

// One database behind the Archive. Every method throws ArchiveError naming name().
class ArchiveBackend
{
public:
    virtual ~ArchiveBackend() = default;

    virtual const std::string& name() const = 0;
    // Adds the batch by the identity rules of archive.h, all or nothing; a transaction that a
    // concurrent writer made fail is tried again.
    virtual BatchOutcome write(const ReceptionBatch& batch) = 0;
    // The checkpoints of every capture content whose bytes are at most maxBytes.
    virtual std::vector<Checkpoint> checkpoints(std::uint64_t maxBytes) = 0;
    // Takes the batch's receptions (imported, of one of its stations) and checkpoints out, all or
    // nothing, and returns how many receptions went: a frame left without a reception goes too,
    // any other gets its time, latest time and stations again from those it keeps. The final
    // sharing state of a reception taken out stays (sqlite/schema.h).
    virtual std::uint64_t forget(const ForgetBatch& batch) = 0;

    virtual void forEachFrame(const FrameQuery& query, const std::function<bool(const ArchivedFrame&)>& visit) = 0;
    virtual std::uint64_t frameCount(const FrameQuery& query) = 0;
    virtual bool frame(std::int64_t id, const std::function<void(const ArchivedFrame&)>& visit) = 0;
    virtual std::vector<Reception> receptions(std::int64_t frameId) = 0;
    virtual ArchiveCounts counts() = 0;
    virtual SharingStore& sharing() = 0;
    // The newest reception time pulled from server for noradId, and raising it (never lowering).
    virtual std::optional<std::int64_t> newestPulled(const std::string& server, std::int64_t noradId) = 0;
    virtual void recordPulled(const std::string& server, std::int64_t noradId, std::int64_t newestMs) = 0;
};

std::unique_ptr<ArchiveBackend> OpenSqliteArchive(const std::string& path, ArchiveAccess access);
std::unique_ptr<ArchiveBackend> OpenPostgresArchive(
    const std::string& uri, ArchiveAccess access, std::shared_ptr<ArchiveInterrupt> interrupt);

// What opening an archive for reading says of one that is not there.
inline std::string NoArchiveAt(const std::string& name)
{
    return "no station archive at " + name;
}

// Imports a capture through backend (see Archive::importCapture).
ImportResult ImportCapture(
    ArchiveBackend& backend, const std::string& path, const std::string& station, const ImportProgress& progress);

// Takes a capture's receptions out through backend (see Archive::forgetCapture).
ForgetResult ForgetCapture(ArchiveBackend& backend, const std::string& path);

// The first and the last reception time of a batch, when it has any.
inline std::optional<std::pair<std::int64_t, std::int64_t>> TimeSpan(const ReceptionBatch& batch)
{
    std::optional<std::pair<std::int64_t, std::int64_t>> span;
    for (const NewReception& reception : batch.receptions) {
        if (reception.timeMs == kNoTime)
            continue;
        if (!span)
            span.emplace(reception.timeMs, reception.timeMs);
        span->first = std::min(span->first, reception.timeMs);
        span->second = std::max(span->second, reception.timeMs);
    }
    return span;
}

// Adds station to a sorted, blank-separated list of call signs unless it is there or empty;
// returns whether the list changed.
bool AddStation(std::string& stations, std::string_view station);

} // namespace orvex::archive
