#pragma once

#include "decode/capture_source.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orvex::archive {

// A 128-bit digest (XXH3-128) of a frame's bytes or of a capture's first bytes: what the archive
// compares instead of the bytes themselves, in its unique indexes too.
using Digest = std::array<unsigned char, 16>;

Digest DigestOf(std::string_view bytes);

// The digest as bytes, for a BLOB or bytea column.
inline std::string_view DigestBytes(const Digest& digest)
{
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

// The digest a column's bytes hold; bytes that are too few leave the rest zero.
inline Digest DigestFromBytes(std::string_view bytes)
{
    Digest digest{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), digest.size()), digest.begin());
    return digest;
}

// The digest's first eight bytes as a signed integer (big-endian): the narrow key the archive's
// indexes are searched by. Two digests may share a key, so a match is confirmed on the digest.
inline std::int64_t DigestKey(const Digest& digest)
{
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = (key << 8) | digest[i];
    return static_cast<std::int64_t>(key);
}

// Digests as keys of hash maps: their first bytes are as good a hash as any.
struct DigestHash
{
    std::size_t operator()(const Digest& digest) const { return static_cast<std::size_t>(DigestKey(digest)); }
};

// Reads a capture's bytes from its start and gives the digest of its first N bytes for any N, as
// one pass over the file when the N asked for grow: what tells a capture imported before, or a
// grown one, from another, whatever its name, and what keys a reception without a time to the
// capture content it came from.
class PrefixHasher
{
public:
    // Reads source, which stays the caller's and must outlive the hasher.
    explicit PrefixHasher(const CaptureSource& source);
    ~PrefixHasher();
    PrefixHasher(const PrefixHasher&) = delete;
    PrefixHasher& operator=(const PrefixHasher&) = delete;

    // The digest of bytes [0, offset). Throws CaptureError when they cannot all be read. A
    // smaller offset than the last one asked for starts again from the file's start.
    Digest digestAt(std::uint64_t offset);

    // Remembers where it stands, to come back there with restore() without reading again.
    void save();
    void restore();

private:
    struct State;
    void restart();

    const CaptureSource& source_;
    std::unique_ptr<State> state_;
    std::unique_ptr<State> saved_;
};

} // namespace orvex::archive
