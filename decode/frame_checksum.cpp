#include "decode/frame_checksum.h"

#include <cstring>

namespace orvex {

namespace {

__extension__ using Wide = unsigned __int128;

constexpr std::uint64_t kSeed = 0xA0761D6478BD642Fu;
constexpr std::uint64_t kOdd1 = 0xE7037ED1A0B428DBu;
constexpr std::uint64_t kOdd2 = 0x8EBC6AF09C88C6E3u;

// Multiplies to 128 bits and folds the halves: one multiplication mixes 16 bytes.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b)
{
    const Wide product = Wide{a} * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t Load64(const char* at)
{
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

std::uint64_t Load32(const char* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

std::uint64_t HashBytes(std::string_view bytes)
{
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    // Every 16 bytes are mixed on their own, with a key of their place, and the results added up:
    // the multiplications do not wait for one another.
    std::uint64_t sum = kSeed ^ left;
    std::uint64_t place = kOdd1;
    while (left > 16) {
        sum += Mix(Load64(at) ^ place, Load64(at + 8) ^ kOdd2);
        place += kOdd2;
        at += 16;
        left -= 16;
    }
    // The last 1 to 16 bytes, read as two words that may overlap.
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (left >= 8) {
        a = Load64(at);
        b = Load64(at + left - 8);
    } else if (left >= 4) {
        a = Load32(at);
        b = Load32(at + left - 4);
    } else if (left > 0) {
        a = std::uint64_t{static_cast<unsigned char>(at[0])} << 16
            | std::uint64_t{static_cast<unsigned char>(at[left / 2])} << 8 | static_cast<unsigned char>(at[left - 1]);
    }
    sum += Mix(a ^ place, b ^ kOdd2);
    return Mix(sum ^ kOdd1, sum >> 32 ^ kSeed);
}

std::uint32_t FrameChecksum(std::uint64_t timeRecordHash, std::string_view frameLine)
{
    const std::uint64_t hash = Mix(HashBytes(frameLine) ^ kOdd2, timeRecordHash ^ kSeed);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

} // namespace orvex
