#include "ui/telemetry/archive_snapshot.h"

#include "archive/archive_export.h"
#include "decode/reception_time.h"

#include <array>
#include <exception>
#include <thread>
#include <unordered_map>
#include <utility>

namespace orvex::ui {

namespace {

// Frames decoded together: few enough that a batch's bytes stay in the processor's cache,
// many enough that a batch's cost is its frames'.
constexpr std::size_t kBatchFrames = 16384;
// Room reserved per frame of a batch for its bytes: a beacon is about a hundred.
constexpr std::size_t kBytesPerFrame = 128;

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

// Decodes a batch of frames into the snapshot's table and message texts.
void AddBatch(const CaptureData& batch, ArchiveSnapshot& snapshot)
{
    const TelemetryTable part(batch);
    for (const std::size_t frame : part.messages().frames)
        snapshot.messages.push_back(batch.PayloadText(frame - 1));
    snapshot.table.Append(part);
}

// Decodes full batches on a second thread while the next is read: two batches take turns.
class BatchDecoder
{
public:
    explicit BatchDecoder(ArchiveSnapshot& snapshot)
        : snapshot_(snapshot)
    {
        for (CaptureData& batch : batches_) {
            batch.unescapedFrames.reserve(kBatchFrames, kBatchFrames * kBytesPerFrame);
            batch.timeRecords.reserve(kBatchFrames, kBatchFrames * 8);
            batch.timeRecordOfFrame.reserve(kBatchFrames);
        }
    }
    // Waits for the batch being decoded; what went wrong with it no longer matters then.
    ~BatchDecoder()
    {
        if (decoding_.joinable())
            decoding_.join();
    }

    void add(const archive::ArchivedFrame& frame)
    {
        CaptureData& batch = batches_[filling_];
        if (frame.timeMs != archive::kNoTime) {
            batch.timeRecordOfFrame.push_back(batch.timeRecords.size());
            batch.timeRecords.push_back(ReceptionTimeRecord(frame.timeMs));
        } else {
            batch.timeRecordOfFrame.push_back(kNoTimeRecord);
        }
        batch.unescapedFrames.push_back(frame.bytes);
        if (batch.unescapedFrames.size() == kBatchFrames)
            decodeFilled();
    }

    // Decodes what is left and waits for it.
    void finish()
    {
        decodeFilled();
        wait();
    }

private:
    void decodeFilled()
    {
        wait();
        CaptureData& batch = batches_[filling_];
        filling_ = 1 - filling_;
        if (batch.unescapedFrames.empty())
            return;
        batch.frameCount = batch.unescapedFrames.size();
        decoding_ = std::thread([this, &batch] {
            try {
                AddBatch(batch, snapshot_);
            } catch (...) {
                error_ = std::current_exception();
            }
            batch.unescapedFrames.clear();
            batch.timeRecords.clear();
            batch.timeRecordOfFrame.clear();
        });
    }

    void wait()
    {
        if (decoding_.joinable())
            decoding_.join();
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
    }

    ArchiveSnapshot& snapshot_;
    std::array<CaptureData, 2> batches_;
    std::size_t filling_ = 0;
    std::thread decoding_;
    std::exception_ptr error_;
};

} // namespace

std::optional<ArchiveSnapshot> ReadArchiveSnapshot(
    const archive::Archive& archive, const archive::FrameQuery& query, const std::atomic<bool>& cancelled)
{
    ArchiveSnapshot snapshot;
    snapshot.archiveName = archive.name();
    snapshot.query = query;
    const std::uint64_t expected = archive.frameCount(query);
    snapshot.ids.reserve(expected);
    snapshot.stationLists.reserve(expected);
    StationLists stations(snapshot.stations);
    BatchDecoder decoder(snapshot);
    bool stopped = false;
    archive.forEachFrame(query, [&](const archive::ArchivedFrame& frame) {
        if (cancelled) {
            stopped = true;
            return false;
        }
        if (frame.timeMs != archive::kNoTime) {
            snapshot.firstMs = snapshot.firstMs == archive::kNoTime ? frame.timeMs : snapshot.firstMs;
            snapshot.lastMs = frame.timeMs;
        }
        decoder.add(frame);
        snapshot.ids.push_back(frame.id);
        snapshot.stationLists.push_back(stations.numberOf(frame.stations));
        return true;
    });
    decoder.finish();
    if (stopped)
        return std::nullopt;
    return snapshot;
}

std::string ArchiveCsv(const archive::Archive& archive, archive::FrameQuery query, FrameKind kind)
{
    archive::ArchiveExport exporter(archive::ExportFormat::Csv, kind);
    std::string csv = exporter.header();
    query.kind = kind;
    archive.forEachFrame(query, [&](const archive::ArchivedFrame& frame) {
        exporter.add(frame, csv);
        return true;
    });
    exporter.finish(csv);
    return csv;
}

} // namespace orvex::ui
