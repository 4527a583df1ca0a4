/*
 * Chooses a backend by the form of the location and hands the archive's calls on to it. Queries,
 * counts and capture imports pass straight through, while live and pulled receptions are first
 * built into batches with a digest and a frame kind. A server address loses its password before it
 * reaches the backend, in writing and in looking up alike, so that one server keeps one name there
 * when its password changes.
 */
#include "archive/archive.h"

#include "archive/archive_uri.h"
#include "archive/backend.h"
#include "decode/paths.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace orvex::archive {

namespace {

// Makes the folder of the default archive, as the first use finds it missing.
void MakeParentFolder(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty())
        return;
    // With an error_code the call reports failure here instead of throwing filesystem_error, so
    // callers see an ArchiveError like any other. A folder that exists already is no error.
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error)
        throw ArchiveError("archive '" + path + "': cannot make its folder: " + error.message());
}

std::unique_ptr<ArchiveBackend> OpenBackend(
    const std::string& location, ArchiveAccess access, std::shared_ptr<ArchiveInterrupt> interrupt)
{
    // This test has to come first: a PostgreSQL URI has a scheme too, and the next check refuses
    // whatever has one.
    if (IsPostgresUri(location))
        return OpenPostgresArchive(location, access, std::move(interrupt));
    if (const std::string_view scheme = SchemeOf(location); !scheme.empty()) {
        throw ArchiveError("archive '" + MaskPassword(location) + "': " + std::string(scheme)
            + ":// is no kind of archive this program knows: an archive is an SQLite file, named by its path, "
              "or a PostgreSQL database, named by a postgresql:// or postgres:// URI");
    }
    // An empty location has no scheme, so it gets this far. Only opening to Write makes the
    // folder; opening to Read leaves the disk as it is.
    if (location.empty()) {
        const std::string path = DefaultArchivePath();
        if (access == ArchiveAccess::Write)
            MakeParentFolder(path);
        return OpenSqliteArchive(path, access);
    }
    return OpenSqliteArchive(location, access);
}

// A reception of a frame not read from a capture (live, or pulled from a server).
NewReception NewReceptionOf(std::string_view bytes, std::int64_t timeMs)
{
    NewReception reception;
    reception.bytes = bytes;
    reception.digest = DigestOf(bytes);
    // The length test keeps substr from throwing std::out_of_range on a short frame. A frame of 16
    // bytes or fewer is classified by an empty payload, one of 20 bytes by its last 4. The digest
    // above covers the whole frame.
    const std::string_view payload = bytes.size() > 16 ? bytes.substr(16) : std::string_view();
    reception.kind = ClassifyPayload(payload);
    reception.timeMs = timeMs;
    return reception;
}

} // namespace

Archive::Archive(const std::string& location, std::shared_ptr<ArchiveInterrupt> interrupt)
    : Archive(location, ArchiveAccess::Write, std::move(interrupt))
{
}

Archive::Archive(const std::string& location, ArchiveAccess access, std::shared_ptr<ArchiveInterrupt> interrupt)
    : backend_(OpenBackend(location, access, std::move(interrupt)))
{
}

// These three are defaulted here because the header only declares ArchiveBackend, and unique_ptr
// needs the complete type to delete it. A moved-from Archive has a null backend_, so it may only
// be destroyed or assigned to.
Archive::~Archive() = default;
Archive::Archive(Archive&&) noexcept = default;
Archive& Archive::operator=(Archive&&) noexcept = default;

const std::string& Archive::name() const
{
    return backend_->name();
}

ImportResult Archive::importCapture(const std::string& path, const std::string& station, const ImportProgress& progress)
{
    return ImportCapture(*backend_, path, station, progress);
}

ForgetResult Archive::forgetCapture(const std::string& path)
{
    return ForgetCapture(*backend_, path);
}

bool Archive::addLiveFrame(const LiveFrame& frame)
{
    ReceptionBatch batch;
    batch.station = frame.station;
    batch.live = true;
    batch.sourcePath = frame.logPath;
    batch.receptions.push_back(NewReceptionOf(frame.bytes, frame.timeMs));
    // False does not mean that nothing was stored: a reception that joins a frame already there
    // adds no new frame.
    return backend_->write(batch).newFrames > 0;
}

PullOutcome Archive::addPulledReceptions(const std::string& server, const std::vector<PulledReception>& receptions)
{
    const std::string address = RemovePassword(server);
    // One batch per station, each by time: the frames a pull makes take their ids in the order
    // of time, as an import of the same receptions as captures gives them.
    std::map<std::string_view, std::vector<const PulledReception*>> byStation;
    // The map holds views and pointers into receptions, so nothing is copied, and receptions must
    // stay unchanged until the loop below ends.
    for (const PulledReception& reception : receptions)
        byStation[reception.station].push_back(&reception);
    PullOutcome outcome;
    for (auto& [station, pulled] : byStation) {
        // Receptions at 30, 10 and 20 ms go into the batch as 10, 20, 30. Equal times keep the
        // order they were given in, and kNoTime, the smallest int64, sorts to the front.
        std::stable_sort(pulled.begin(), pulled.end(),
            [](const PulledReception* a, const PulledReception* b) { return a->timeMs < b->timeMs; });
        ReceptionBatch batch;
        batch.station = station;
        batch.pulled = true;
        batch.sourcePath = address;
        batch.receptions.reserve(pulled.size());
        for (const PulledReception* reception : pulled)
            batch.receptions.push_back(NewReceptionOf(reception->bytes, reception->timeMs));
        // Stations are written in the byte order of their call signs. If a write throws, the
        // batches of the stations before it have already been handed over and their counts are
        // lost with outcome; pulling the same receptions again does no harm, as those already
        // there are not added twice.
        const BatchOutcome written = backend_->write(batch);
        outcome.newFrames += written.newFrames;
        outcome.newReceptions += written.newReceptions;
    }
    return outcome;
}

void Archive::recordPulled(const std::string& server, std::int64_t noradId, std::int64_t newestMs)
{
    // The address must be stripped just as in newestPulled, or the time recorded here would not be
    // found again.
    backend_->recordPulled(RemovePassword(server), noradId, newestMs);
}

std::optional<std::int64_t> Archive::newestPulled(const std::string& server, std::int64_t noradId) const
{
    return backend_->newestPulled(RemovePassword(server), noradId);
}

void Archive::forEachFrame(const FrameQuery& query, const std::function<bool(const ArchivedFrame&)>& visit) const
{
    backend_->forEachFrame(query, visit);
}

std::uint64_t Archive::frameCount(const FrameQuery& query) const
{
    return backend_->frameCount(query);
}

bool Archive::frame(std::int64_t id, const std::function<void(const ArchivedFrame&)>& visit) const
{
    return backend_->frame(id, visit);
}

std::vector<Reception> Archive::receptions(std::int64_t frameId) const
{
    return backend_->receptions(frameId);
}

ArchiveCounts Archive::counts() const
{
    return backend_->counts();
}

std::string DefaultArchivePath()
{
    return XdgBaseDir("XDG_DATA_HOME", ".local/share") + "/orvex/archive.sqlite";
}

} // namespace orvex::archive
