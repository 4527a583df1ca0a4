#pragma once

#include <cstdint>
#include <string_view>

namespace orvex {

// Returns a 64-bit hash of bytes: what the index keeps of a record, to tell whether the bytes
// read back later are those it saw. Not for anything that must resist a forger.
std::uint64_t HashBytes(std::string_view bytes);

// The hash standing for "no reception-time record" in FrameChecksum.
inline constexpr std::uint64_t kNoTimeRecordHash = 0x6A09E667F3BCC908u;

// Returns the index's checksum of a satellite frame: of its data bytes (as the reader takes them)
// and of the reception-time record paired with it (HashBytes of its bytes, or kNoTimeRecordHash).
std::uint32_t FrameChecksum(std::uint64_t timeRecordHash, std::string_view frameLine);

} // namespace orvex
