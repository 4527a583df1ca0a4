#include "decode/capture_blocks.h"

#include "decode/errors.h"
#include "decode/huge_page_allocator.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

namespace orvex {

namespace {

constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
constexpr std::size_t kSmallestBlock = std::size_t{4} << 10;

// The block, in room that AllocateLarge gives: one huge page rather than 256 fresh small ones.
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

} // namespace

void FeedCaptureFile(int fd, const std::string& path, std::uint64_t size, std::uint64_t offset, CaptureParser& parser,
    std::uint64_t* end)
{
    const Block block(BlockSizeFor(size, offset));
    for (;;) {
        const ssize_t got = ::pread(fd, block.data(), block.size(), static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw CaptureError(SystemErrorText("read error at byte " + std::to_string(offset) + " of", path, errno));
        }
        if (got == 0) {
            if (end != nullptr)
                *end = offset;
            return;
        }
        parser.feed(std::string_view(block.data(), static_cast<std::size_t>(got)));
        offset += static_cast<std::uint64_t>(got);
    }
}

} // namespace orvex
