#include "decode/capture_blocks.h"

#include "decode/errors.h"
#include "decode/huge_page_allocator.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace orvex {

namespace {

constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
constexpr std::size_t kSmallestBlock = std::size_t{4} << 10;
// From this many bytes on, blocks are read ahead on a thread of their own.
constexpr std::uint64_t kReadAheadFrom = std::uint64_t{4} << 20;

// A block, in room that AllocateLarge gives: one huge page rather than 256 fresh small ones.
class Block
{
public:
    explicit Block(std::size_t size)
        : size_(size)
        , bytes_(static_cast<char*>(AllocateLarge(size)))
    {
    }
    ~Block() { FreeLarge(bytes_, size_); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    std::size_t size() const { return size_; }
    char* data() const { return bytes_; }

private:
    std::size_t size_;
    char* bytes_;
};

// A block as large as what is left of the file, a little more for what is appended meanwhile,
// and no larger than kLargestBlock.
std::size_t BlockSizeFor(std::uint64_t size, std::uint64_t offset)
{
    const std::uint64_t left = size > offset ? size - offset : 0;
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(left + kSmallestBlock, kSmallestBlock, kLargestBlock));
}

// Reads up to size bytes at offset into bytes; returns how many, 0 at the capture's end. Throws
// CaptureError.
std::size_t ReadBlock(const CaptureSource& source, char* bytes, std::size_t size, std::uint64_t offset)
{
    const ssize_t got = source.readAt(bytes, size, offset);
    if (got < 0)
        throw CaptureError(
            SystemErrorText("read error at byte " + std::to_string(offset) + " of", source.name(), errno));
    return static_cast<std::size_t>(got);
}

// Reads the next block on a thread of its own while the caller parses the one before: the kernel's
// copying from its page cache and the parsing then take two cores at once. The two halves of one
// room take turns.
class ReadAhead
{
public:
    ReadAhead(const CaptureSource& source, std::uint64_t offset)
        : source_(source)
        , offset_(offset)
        , room_(2 * kLargestBlock)
    {
        thread_ = std::thread([this] { readBlocks(); });
    }

    ~ReadAhead()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Returns the next block's bytes, empty at the file's end; they stay until the next call.
    // Throws the CaptureError of a failed read.
    std::string_view next()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (taken_ > 0) {
            // The caller is done with the block it took last: the thread may fill it again.
            slots_[(taken_ - 1) % 2].full = false;
            changed_.notify_all();
        }
        Slot& slot = slots_[taken_ % 2];
        changed_.wait(lock, [&slot] { return slot.full; });
        if (slot.error)
            std::rethrow_exception(slot.error);
        return std::string_view(half(taken_++ % 2), slot.bytes);
    }

private:
    struct Slot
    {
        std::size_t bytes = 0;
        std::exception_ptr error;
        bool full = false;
    };

    char* half(std::size_t k) const { return room_.data() + k * kLargestBlock; }

    void readBlocks()
    {
        for (std::size_t k = 0;; ++k) {
            Slot& slot = slots_[k % 2];
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this, &slot] { return stopping_ || !slot.full; });
                if (stopping_)
                    return;
            }
            std::size_t bytes = 0;
            std::exception_ptr error;
            try {
                bytes = ReadBlock(source_, half(k % 2), kLargestBlock, offset_);
            } catch (...) {
                error = std::current_exception();
            }
            offset_ += bytes;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                slot.bytes = bytes;
                slot.error = error;
                slot.full = true;
            }
            changed_.notify_all();
            if (bytes == 0)
                return;
        }
    }

    const CaptureSource& source_;
    std::uint64_t offset_;
    const Block room_;
    Slot slots_[2];
    std::size_t taken_ = 0;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

} // namespace

void FeedCapture(
    const CaptureSource& source, std::uint64_t size, std::uint64_t offset, CaptureParser& parser, std::uint64_t* end)
{
    if (const std::optional<std::string_view> held = source.bytesInMemory()) {
        const std::string_view bytes = offset < held->size() ? held->substr(static_cast<std::size_t>(offset)) : "";
        parser.feed(bytes);
        if (end != nullptr)
            *end = offset + bytes.size();
        return;
    }
    std::optional<ReadAhead> ahead;
    if (size > offset && size - offset >= kReadAheadFrom) {
        try {
            ahead.emplace(source, offset);
        } catch (const std::system_error&) {
            // No thread to be had: the blocks are read in turn below.
        }
    }
    if (ahead) {
        for (std::string_view bytes = ahead->next(); !bytes.empty(); bytes = ahead->next()) {
            parser.feed(bytes);
            offset += bytes.size();
        }
        if (end != nullptr)
            *end = offset;
        return;
    }
    const Block block(BlockSizeFor(size, offset));
    for (;;) {
        const std::size_t got = ReadBlock(source, block.data(), block.size(), offset);
        if (got == 0) {
            if (end != nullptr)
                *end = offset;
            return;
        }
        parser.feed(std::string_view(block.data(), got));
        offset += got;
    }
}

} // namespace orvex
