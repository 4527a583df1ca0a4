/*
 * Turns bytes into XXH3-128 digests, either of a buffer in one call or of a file's first bytes in
 * steps. The stepwise hasher keeps a running state and the offset it has reached, and the two must
 * advance together: the state covers exactly the bytes before the offset. Saving and restoring
 * swap whole copies of that pair.
 */
#include "archive/content_hash.h"

#include "decode/errors.h"

#include <cerrno>
#include <cstring>
#include <vector>

// The state is kept, and copied, by value.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace orvex::archive {

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

Digest ToDigest(XXH128_hash_t hash)
{
    // The canonical form has a fixed byte order, so a stored digest compares equal on machines of
    // either endianness.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    Digest digest;
    std::memcpy(digest.data(), canonical.digest, digest.size());
    return digest;
}

} // namespace

struct PrefixHasher::State
{
    State() { XXH3_128bits_reset(&xxh); }
    State(const State& other)
        : offset(other.offset)
    {
        XXH3_copyState(&xxh, &other.xxh);
    }
    State& operator=(const State&) = delete;
    XXH3_state_t xxh;
    std::uint64_t offset = 0;
};

Digest DigestOf(std::string_view bytes)
{
    return ToDigest(XXH3_128bits(bytes.data(), bytes.size()));
}

PrefixHasher::PrefixHasher(const CaptureSource& source)
    : source_(source)
    , state_(std::make_unique<State>())
{
}

PrefixHasher::~PrefixHasher() = default;

void PrefixHasher::restart()
{
    state_ = std::make_unique<State>();
}

Digest PrefixHasher::digestAt(std::uint64_t offset)
{
    // The state cannot give bytes back: after digestAt(100), digestAt(40) hashes again from byte
    // 0.
    if (offset < state_->offset)
        restart();
    // Empty when offset is already reached; the loop is then skipped.
    std::vector<char> block(static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, offset - state_->offset)));
    while (state_->offset < offset) {
        const std::size_t want
            = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), offset - state_->offset));
        const ssize_t got = source_.readAt(block.data(), want, state_->offset);
        if (got < 0) {
            throw CaptureError(
                SystemErrorText("read error at byte " + std::to_string(state_->offset) + " of", source_.name(), errno));
        }
        // Without this a file cut short would keep the loop going forever, as the offset would no
        // longer advance.
        if (got == 0)
            throw CaptureError(CaptureReadErrorText(source_.name(), "it became shorter while it was imported"));
        XXH3_128bits_update(&state_->xxh, block.data(), static_cast<std::size_t>(got));
        state_->offset += static_cast<std::uint64_t>(got);
    }
    return ToDigest(XXH3_128bits_digest(&state_->xxh));
}

void PrefixHasher::save()
{
    saved_ = std::make_unique<State>(*state_);
}

void PrefixHasher::restore()
{
    // Copies saved_ rather than moving it, so one save() serves several restores.
    if (saved_)
        state_ = std::make_unique<State>(*saved_);
    else
        restart();
}

} // namespace orvex::archive
