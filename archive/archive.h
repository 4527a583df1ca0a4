#pragma once

#include "archive/sharing.h"
#include "decode/beacon_fields.h" // FrameKind

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::archive {

// The station archive: every satellite frame a station ever received, across captures, live
// reception and stations, each frame stored once with every reception of it. Two backends behind
// one interface: an SQLite file (the default) and a PostgreSQL server that several stations share.
//
// Which receptions are one frame:
//  - a frame is its unescaped bytes;
//  - TRX and OBC beacons with the same bytes are one frame whatever their reception times: the
//    beacon carries the satellite's uptime counters, so equal bytes mean one transmission;
//  - any other frame: receptions of the same bytes whose times are at most 10 s apart are one
//    frame (and so, by chains of such pairs, are all receptions joined that way);
//  - a frame's time is the earliest of its receptions' times;
//  - a reception without a time joins the beacon with its bytes; any other frame without a time
//    is kept once per capture content: the same bytes at the same place of the same capture
//    content, under whatever name, are one reception of one frame.
// Every reception keeps its station's call sign (empty when none was given), its own time and
// where it came from: a capture, live reception, or a telemetry server it was pulled from (the
// SatNOGS DB, which keeps every station's receptions). Adding a reception that is already there
// (the same station, frame and time to the millisecond) changes nothing, wherever it came from.
//
// The tables also keep, per reception, server and NORAD ID, the state of sharing it with a
// telemetry server (pending, attempted, sent with when, refused with the server's reply); and per
// server and NORAD ID the newest reception time pulled from it.

// An archive that cannot be opened, read or written. The message names the SQLite file or the
// server (its URI with the password masked) and says why.
class ArchiveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A frame's time when none of its receptions has one (as kUnknownTime in decode/).
inline constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();

// One frame as stored, handed to a callback: the views are valid during the call only.
struct ArchivedFrame
{
    std::int64_t id = 0; // stable while the frame exists; increasing in the order frames were added
    std::int64_t timeMs = kNoTime; // earliest reception time, ms since 1970-01-01 UTC, or kNoTime
    FrameKind kind = FrameKind::NoPayload;
    // Call signs of the stations that received it, sorted (byte order), one blank between;
    // receptions without a call sign add none.
    std::string_view stations;
    std::string_view bytes; // the unescaped AX.25 frame
};

// Which frames forEachFrame visits. Order: frames with a time by time (then id), then frames
// without a time in the order they were added. A bound leaves out the frames without a time.
struct FrameQuery
{
    std::optional<FrameKind> kind; // every kind when empty
    std::optional<std::int64_t> fromMs; // inclusive
    std::optional<std::int64_t> toMs; // exclusive
    // Only the frames of which this call sign has a reception, when given.
    std::optional<std::string> station = std::nullopt;
};

// One reception of a frame.
struct Reception
{
    std::int64_t id = 0;
    std::string station; // empty when no call sign was given
    std::int64_t timeMs = kNoTime;
    bool live = false; // received live
    bool pulled = false; // pulled from a telemetry server; neither: imported from a capture
    // The capture, as its path was given to the import, the log of live reception (may be
    // empty), or the address of the server a pulled reception came from.
    std::string sourcePath;
    // Where the frame's record starts in that capture; empty for live reception.
    std::optional<std::uint64_t> sourceOffset;
};

// What importing one capture did.
struct ImportResult
{
    // The file is empty or holds no KISS record: nothing was imported.
    bool notCapture = false;
    // The call sign an earlier import filed this capture's content under, when it is not the
    // one given (empty: filed under no call sign).
    std::optional<std::string> filedUnder;
    std::uint64_t satelliteFrames = 0; // satellite frames in the capture, the part imported before included
    std::uint64_t newFrames = 0; // frames the archive did not hold before
    std::uint64_t newReceptions = 0;
    // Bytes at the end that form no complete record yet (a capture still being written); they
    // are imported once the record is complete.
    std::uint64_t unfinishedBytes = 0;
    bool cancelled = false; // the progress callback asked to stop; what was committed stays
};

// What taking one capture out of the archive did.
struct ForgetResult
{
    bool notCapture = false; // the file is empty or holds no KISS record
    std::uint64_t receptions = 0; // receptions taken out
};

// Called while a capture is imported, after every committed batch, with the bytes of the capture
// done so far and its size. Returning false stops the import after that batch: the archive stays
// consistent, and the next import of the capture goes on from there.
using ImportProgress = std::function<bool(std::uint64_t doneBytes, std::uint64_t totalBytes)>;

// A satellite frame as live reception receives it.
struct LiveFrame
{
    std::string_view bytes; // unescaped
    std::int64_t timeMs = kNoTime; // its reception time, as its log records it
    std::string_view station;
    std::string_view logPath; // the log it is written to; empty when not logged
};

// One reception as a telemetry server keeps it: by a station, with its time.
struct PulledReception
{
    std::string station; // its call sign
    std::int64_t timeMs = kNoTime;
    std::string bytes; // the unescaped satellite frame
};

// What adding pulled receptions did.
struct PullOutcome
{
    std::uint64_t newFrames = 0;
    std::uint64_t newReceptions = 0; // those that were not in the archive yet
};

struct ArchiveCounts
{
    std::uint64_t frames = 0;
    std::uint64_t receptions = 0;
    std::uint64_t captures = 0; // capture contents imported (a grown capture counts once per import)
};

class ArchiveBackend;

// Stops, from any thread, the waits of the archives that were given it: a connection or a
// statement waiting on a PostgreSQL server then ends at once with an ArchiveError, and its
// connection is closed. Shared by the thread that waits and the one that stops it.
class ArchiveInterrupt
{
public:
    ArchiveInterrupt();
    ~ArchiveInterrupt();
    ArchiveInterrupt(const ArchiveInterrupt&) = delete;
    ArchiveInterrupt& operator=(const ArchiveInterrupt&) = delete;

    void trigger();
    bool triggered() const;
    // A descriptor that becomes readable once trigger() was called, for poll().
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// What an Archive is opened for.
enum class ArchiveAccess {
    // Importing, live reception, sharing: an archive that is not there is made. One that this user
    // cannot write (the file or its folder) is refused at once, saying it is read-only.
    Write,
    // Reading only: an archive that is not there, or a PostgreSQL database without its tables, is
    // refused ("no station archive at …") and nothing is made. One that cannot be written is read.
    Read,
};

// One open archive. Not thread-safe: use one object per thread. Every method throws ArchiveError
// when the archive fails; importCapture also throws orvex::CaptureError for an unreadable capture.
class Archive
{
public:
    // Opens the archive at location, creating it on first use unless it is opened to Read: a PostgreSQL URI
    // ("postgresql://…" or "postgres://…", libpq's parameters such as sslmode honoured) or the
    // path of an SQLite file; empty for DefaultArchivePath(). A file that is not an archive, or
    // is corrupt, is refused and left as it is; a URI of any other scheme is refused.
    // A PostgreSQL server gets a time to answer: the URI's connect_timeout (else
    // $ORVEX_ARCHIVE_CONNECT_TIMEOUT, else 10 s) to connect, and $ORVEX_ARCHIVE_ANSWER_TIMEOUT
    // (else 600 s) for each statement; TCP keepalives find a server that is gone. interrupt,
    // when given, stops any of these waits.
    explicit Archive(const std::string& location, std::shared_ptr<ArchiveInterrupt> interrupt = {});
    // access: Write unless given; see ArchiveAccess.
    Archive(const std::string& location, ArchiveAccess access, std::shared_ptr<ArchiveInterrupt> interrupt = {});
    ~Archive();
    Archive(Archive&&) noexcept;
    Archive& operator=(Archive&&) noexcept;

    // The archive as messages name it: the SQLite file's path, or the URI with its password masked.
    const std::string& name() const;

    // Imports the satellite frames of a capture file received by station (call sign, may be
    // empty). A capture imported before adds nothing, under whatever name; one that has grown
    // since adds only its new records, without reading its old part as frames again. Batches
    // are committed as they go: a kill leaves the archive consistent, and importing again
    // completes it without losing or doubling anything.
    ImportResult importCapture(
        const std::string& path, const std::string& station, const ImportProgress& progress = {});

    // Takes the receptions that importing the capture file added out of the archive, under
    // whatever call sign and name it was imported, and forgets that it was imported: importing it
    // again adds them again. A frame left without a reception goes; any other keeps its identity
    // with the receptions it has left. Whether a reception was sent to a telemetry server stays
    // known, so that it is not sent again once imported again. Throws orvex::CaptureError for an
    // unreadable capture.
    ForgetResult forgetCapture(const std::string& path);

    // Adds one frame of live reception; returns whether it was a new frame.
    bool addLiveFrame(const LiveFrame& frame);

    // Visits the frames query selects, in its order, until visit returns false.
    void forEachFrame(const FrameQuery& query, const std::function<bool(const ArchivedFrame&)>& visit) const;
    // Number of frames query selects.
    std::uint64_t frameCount(const FrameQuery& query) const;
    // One frame by id; visit is called once when it exists. Returns whether it does.
    bool frame(std::int64_t id, const std::function<void(const ArchivedFrame&)>& visit) const;
    // The receptions of one frame, by time (those without a time last), then in the order added.
    std::vector<Reception> receptions(std::int64_t frameId) const;

    ArchiveCounts counts() const;

    // Adds receptions pulled from server (its address; a password in it is left out), each as a
    // reception by its station at its time, by the identity rules. One already there (the same
    // station, frame and time), whether the station's own that it shared or one pulled before, is
    // not added again. Pulled receptions are never shared. Each station's receptions are one
    // transaction.
    PullOutcome addPulledReceptions(const std::string& server, const std::vector<PulledReception>& receptions);
    // The newest reception time of a complete pull from server for noradId, which the next pull
    // goes on from; nothing before the first. recordPulled raises it to newestMs (never lowers it):
    // called once every reception up to newestMs is in, so that a pull stopped halfway (the server
    // gives the newest first) leaves no gap behind it.
    std::optional<std::int64_t> newestPulled(const std::string& server, std::int64_t noradId) const;
    void recordPulled(const std::string& server, std::int64_t noradId, std::int64_t newestMs);

    // Sharing the receptions of key's station with a telemetry server (archive/sharing.h). Each
    // of these is one transaction, committed to disk or to the server before it returns.

    // Only the station's own receptions are shared (captures and live reception), never pulled ones.
    // Up to limit receptions of the station with a time that are neither sent nor refused for
    // key, by time then id, starting after the given position or from the oldest.
    std::vector<PendingShare> pendingShares(
        const ShareKey& key, const std::optional<SharePosition>& after, std::size_t limit) const;
    // Records an attempt at nowMs and returns true when the reception is one of the station's,
    // with a time, pending for key and without an open attempt made after staleBeforeMs. The check
    // and the write are one statement: of two senders (processes, or stations sharing a server)
    // only one gets true.
    bool recordShareAttempt(
        const ShareKey& key, std::int64_t receptionId, std::int64_t nowMs, std::int64_t staleBeforeMs);
    // Records an answer and closes the open attempt: Sent (answeredMs) and Refused (answeredMs,
    // reply) are final and stay; Pending only closes the attempt. A reception that is not one
    // of the station's timed ones is left alone.
    void recordShareAnswer(const ShareKey& key, std::int64_t receptionId, const ShareRecord& answer);
    ShareCounts shareCounts(const ShareKey& key) const;
    // What is recorded for a reception; nothing when it is not one of the station's timed ones.
    std::optional<ShareRecord> shareRecord(const ShareKey& key, std::int64_t receptionId) const;

private:
    std::unique_ptr<ArchiveBackend> backend_;
};

// $XDG_DATA_HOME/orvex/archive.sqlite, or ~/.local/share/orvex/archive.sqlite.
std::string DefaultArchivePath();

// Whether location names a PostgreSQL server (postgresql:// or postgres://) rather than a file.
bool IsPostgresUri(std::string_view location);

// The URI with the password of its user part, and any password parameter, replaced by "***".
std::string MaskPassword(std::string_view uri);
// The URI without any password: what may be kept in a settings file.
std::string RemovePassword(std::string_view uri);

} // namespace orvex::archive
