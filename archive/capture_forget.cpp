/*
 * Takes a capture out by its content, not its file name. Checkpoints whose digest matches the
 * file's first bytes give the call signs it was imported under and how far the imports went. A
 * scan then works out the keys of the receptions in that range again, and the backend removes them
 * in batches, one transaction each.
 */
#include "archive/backend.h"
#include "archive/capture_scan.h"

#include "decode/capture_source.h"

#include <algorithm>

namespace orvex::archive {

namespace {

// Receptions taken out in one transaction.
constexpr std::size_t kForgetReceptions = 32768;

} // namespace

ForgetResult ForgetCapture(ArchiveBackend& backend, const std::string& path)
{
    const std::unique_ptr<FileSource> file = OpenCaptureFile(path);
    const std::uint64_t size = file->openedSize();
    ForgetResult result;
    if (size == 0) {
        result.notCapture = true;
        return result;
    }

    // Every import of this content, the grown ones too: their call signs, and how far they went.
    PrefixHasher hasher(*file);
    std::vector<Checkpoint> candidates = backend.checkpoints(size);
    // Growing offsets let the hasher read the file in one pass; a smaller one would start it
    // again.
    std::sort(candidates.begin(), candidates.end(),
        [](const Checkpoint& a, const Checkpoint& b) { return a.bytes < b.bytes; });
    ForgetBatch batch;
    std::uint64_t imported = 0;
    for (Checkpoint& candidate : candidates) {
        if (hasher.digestAt(candidate.bytes) != candidate.digest)
            continue;
        if (std::find(batch.stations.begin(), batch.stations.end(), candidate.station) == batch.stations.end())
            batch.stations.push_back(candidate.station);
        // With matches at 400 and 900 bytes this ends at 900, so a record ending at 950 is left
        // alone.
        imported = std::max(imported, candidate.bytes);
        batch.checkpoints.push_back(std::move(candidate));
    }

    const ScanResult scan = ScanCapture(path, 0, [&](const ScannedFrame& frame) {
        // Past the imports nothing was filed (and before none, nothing at all).
        if (frame.recordEnd > imported)
            return;
        CaptureReception reception;
        reception.digest = DigestOf(frame.bytes);
        ReceptionTime time = ReceptionTimeOf(frame, hasher);
        reception.timeMs = time.timeMs;
        reception.origin = std::move(time.origin);
        reception.sourceOffset = frame.recordStart;
        batch.receptions.push_back(reception);
        if (batch.receptions.size() >= kForgetReceptions) {
            result.receptions += backend.forget(batch);
            // The call signs stay in the batch, since the later transactions need them too.
            batch.receptions.clear();
            batch.checkpoints.clear();
        }
    });
    // Matched checkpoints go even when the capture held no satellite frames.
    if (!batch.receptions.empty() || !batch.checkpoints.empty())
        result.receptions += backend.forget(batch);
    result.notCapture = imported == 0 && scan.records == 0;
    return result;
}

} // namespace orvex::archive
