#include "decode/telemetry_feed.h"

#include "decode/reception_time.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace orvex {

namespace {

// Frames handed to the thread at once: large enough to make the hand-over cheap, small enough
// for the thread to start early and for a batch's bytes to stay in the cache.
constexpr std::size_t kBatchFrames = 4096;
// A batch of long frames goes early, so that a capture of huge records takes little memory.
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
// Batches waiting for the thread before the reader waits for it: memory stays bounded when the
// thread is the slower of the two.
constexpr std::size_t kMostWaiting = 4;
// About as many bytes of capture as a frame takes, beacons and their time records, for sizing the
// table's lists.
constexpr std::uint64_t kBytesPerFrame = 100;

} // namespace

// What the thread gets: the frames' kinds, and the time records and payloads that it decodes,
// as offsets into one buffer.
struct TelemetryTableFeed::Batch
{
    struct Frame
    {
        FrameKind kind;
        std::size_t timeAt, timeLength;
        std::size_t payloadAt, payloadLength;
        bool timed;
    };
    std::vector<Frame> frames;
    std::string bytes;
    std::vector<TableFrame> table;

    void clear()
    {
        frames.clear();
        bytes.clear();
    }

    std::size_t keep(std::string_view text)
    {
        const std::size_t at = bytes.size();
        bytes.append(text);
        return at;
    }

    // The frames as the table takes them, with their times decoded.
    std::span<const TableFrame> decoded()
    {
        table.resize(frames.size());
        const std::string_view all(bytes);
        for (std::size_t k = 0; k < frames.size(); ++k) {
            const Frame& frame = frames[k];
            table[k].kind = frame.kind;
            table[k].timeMs = frame.timed
                ? ReceptionMilliseconds(all.substr(frame.timeAt, frame.timeLength)).value_or(kUnknownTime)
                : kUnknownTime;
            table[k].payload = all.substr(frame.payloadAt, frame.payloadLength);
        }
        return table;
    }
};

TelemetryTableFeed::TelemetryTableFeed(TelemetryTable& table, std::uint64_t fileBytes)
    : table_(table)
    , filling_(std::make_unique<Batch>())
{
    table_.Reserve(static_cast<std::size_t>(fileBytes / kBytesPerFrame));
    try {
        thread_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // No thread to be had: add and finish decode the rows themselves.
    }
}

TelemetryTableFeed::~TelemetryTableFeed()
{
    stop();
}

void TelemetryTableFeed::add(const FrameBytes& frame, FrameKind kind)
{
    Batch::Frame kept{kind, 0, 0, 0, 0, frame.hasTimeRecord};
    if (frame.hasTimeRecord) {
        kept.timeAt = filling_->keep(frame.timeRecord);
        kept.timeLength = frame.timeRecord.size();
    }
    // Only the beacons' payloads are read for values.
    if ((kind == FrameKind::Trx || kind == FrameKind::Obc) && frame.decoded.size() > kPayloadStart) {
        const std::string_view payload = frame.decoded.substr(kPayloadStart);
        kept.payloadAt = filling_->keep(payload);
        kept.payloadLength = payload.size();
    }
    filling_->frames.push_back(kept);
    if (filling_->frames.size() == kBatchFrames || filling_->bytes.size() >= kBatchBytes)
        send();
}

void TelemetryTableFeed::finish()
{
    if (!filling_->frames.empty())
        send();
    stop();
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void TelemetryTableFeed::send()
{
    if (!thread_.joinable()) {
        table_.Append(filling_->decoded());
        filling_->clear();
        return;
    }
    std::unique_ptr<Batch> next;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return full_.size() < kMostWaiting || failure_; });
        full_.push_back(std::move(filling_));
        if (!free_.empty()) {
            next = std::move(free_.back());
            free_.pop_back();
        }
    }
    changed_.notify_all();
    filling_ = next ? std::move(next) : std::make_unique<Batch>();
}

void TelemetryTableFeed::work()
{
    for (;;) {
        std::unique_ptr<Batch> batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !full_.empty() || ending_; });
            if (full_.empty())
                return;
            batch = std::move(full_.front());
            full_.erase(full_.begin());
        }
        try {
            if (!failure_)
                table_.Append(batch->decoded());
        } catch (...) {
            std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        batch->clear();
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(batch));
        }
        changed_.notify_all();
    }
}

void TelemetryTableFeed::stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

} // namespace orvex
