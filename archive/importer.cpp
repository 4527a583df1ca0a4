#include "archive/backend.h"
#include "archive/capture_scan.h"

#include "decode/capture_source.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

namespace orvex::archive {

namespace {

// A batch is committed once it holds this many receptions or covers this many capture bytes:
// big enough that a transaction's cost is small beside its rows, small enough that a kill
// loses little work and another writer waits little.
constexpr std::size_t kBatchReceptions = 32768;
constexpr std::uint64_t kBatchBytes = std::uint64_t{8} << 20;

// Thrown through the scan when the progress callback asks to stop.
struct ImportCancelled
{
};

// The checkpoint this capture goes on from: the longest capture content imported before whose
// bytes are the first bytes of this file.
std::optional<Checkpoint> LatestCheckpoint(ArchiveBackend& backend, PrefixHasher& hasher, std::uint64_t size)
{
    std::vector<Checkpoint> candidates = backend.checkpoints(size);
    std::sort(candidates.begin(), candidates.end(),
        [](const Checkpoint& a, const Checkpoint& b) { return a.bytes < b.bytes; });
    std::optional<Checkpoint> found;
    for (const Checkpoint& candidate : candidates) {
        if (hasher.digestAt(candidate.bytes) == candidate.digest) {
            found = candidate;
            hasher.save();
        }
    }
    hasher.restore();
    return found;
}

class CaptureImport
{
public:
    CaptureImport(ArchiveBackend& backend, PrefixHasher& hasher, const std::string& path, const std::string& station,
        const ImportProgress& progress, std::uint64_t size)
        : backend_(backend)
        , hasher_(hasher)
        , progress_(progress)
        , size_(size)
    {
        batch_.station = station;
        batch_.sourcePath = path;
    }

    void startAt(const std::optional<Checkpoint>& checkpoint)
    {
        if (checkpoint) {
            committedBytes_ = checkpoint->bytes;
            frames_ = checkpoint->frames;
        }
        result_.satelliteFrames = frames_;
    }

    void add(const ScannedFrame& frame)
    {
        NewReception reception;
        reception.bytes.assign(frame.bytes);
        reception.digest = DigestOf(frame.bytes);
        reception.kind = frame.kind;
        ReceptionTime time = ReceptionTimeOf(frame, hasher_);
        reception.timeMs = time.timeMs;
        reception.origin = std::move(time.origin);
        reception.sourceOffset = frame.recordStart;
        batch_.receptions.push_back(std::move(reception));
        batchBytes_ += frame.recordEnd - frame.recordStart;
        ++frames_;
        // A batch ends after a frame's own record: the scan goes on from there as from the file's start.
        if (batch_.receptions.size() >= kBatchReceptions || batchBytes_ >= kBatchBytes)
            commit(frame.recordEnd);
    }

    // Commits what is left, with the checkpoint where a later import of the grown file goes on.
    void finish(const ScanResult& scan)
    {
        result_.unfinishedBytes = scan.unfinishedBytes;
        if (scan.resumeOffset > committedBytes_ || !batch_.receptions.empty())
            commit(scan.resumeOffset);
        result_.satelliteFrames = frames_;
    }

    ImportResult& result() { return result_; }

private:
    void commit(std::uint64_t resumeOffset)
    {
        batch_.checkpoint = Checkpoint{resumeOffset, hasher_.digestAt(resumeOffset), frames_, batch_.sourcePath,
            batch_.station};
        const BatchOutcome outcome = backend_.write(batch_);
        result_.newFrames += outcome.newFrames;
        result_.newReceptions += outcome.newReceptions;
        result_.satelliteFrames = frames_;
        committedBytes_ = resumeOffset;
        batch_.receptions.clear();
        batchBytes_ = 0;
        if (progress_ && !progress_(std::min(resumeOffset, size_), size_))
            throw ImportCancelled{};
    }

    ArchiveBackend& backend_;
    PrefixHasher& hasher_;
    const ImportProgress& progress_;
    std::uint64_t size_;
    ReceptionBatch batch_;
    std::uint64_t batchBytes_ = 0;
    std::uint64_t committedBytes_ = 0;
    std::uint64_t frames_ = 0;
    ImportResult result_;
};

// The capture's path as stored: absolute, so that it names the file from wherever it is read. An
// absolute path stays as given.
std::string StoredPath(const std::string& path)
{
    if (path.starts_with('/'))
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

ImportResult ImportCapture(
    ArchiveBackend& backend, const std::string& path, const std::string& station, const ImportProgress& progress)
{
    const std::unique_ptr<FileSource> file = OpenCaptureFile(path);
    const std::uint64_t size = file->openedSize();
    if (size == 0) {
        ImportResult empty;
        empty.notCapture = true;
        return empty;
    }

    PrefixHasher hasher(*file);
    const std::optional<Checkpoint> checkpoint = LatestCheckpoint(backend, hasher, size);
    CaptureImport import(backend, hasher, StoredPath(path), station, progress, size);
    import.startAt(checkpoint);
    if (checkpoint && checkpoint->station != station)
        import.result().filedUnder = checkpoint->station;
    try {
        const ScanResult scan = ScanCapture(
            path, checkpoint ? checkpoint->bytes : 0, [&import](const ScannedFrame& frame) { import.add(frame); });
        import.finish(scan);
        import.result().notCapture = !checkpoint && scan.records == 0;
    } catch (const ImportCancelled&) {
        import.result().cancelled = true;
    }
    return import.result();
}

bool AddStation(std::string& stations, std::string_view station)
{
    if (station.empty())
        return false;
    std::vector<std::string_view> list;
    for (std::size_t start = 0; start < stations.size();) {
        const std::size_t blank = std::min(stations.find(' ', start), stations.size());
        list.push_back(std::string_view(stations).substr(start, blank - start));
        start = blank + 1;
    }
    const auto at = std::lower_bound(list.begin(), list.end(), station);
    if (at != list.end() && *at == station)
        return false;
    list.insert(at, station);
    std::string joined;
    for (const std::string_view name : list) {
        if (!joined.empty())
            joined.push_back(' ');
        joined.append(name);
    }
    stations = std::move(joined);
    return true;
}

} // namespace orvex::archive
