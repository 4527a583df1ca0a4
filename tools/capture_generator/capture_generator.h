#pragma once

#include <cstdint>
#include <string>

namespace orvex::kiss {

struct GeneratorOptions
{
    std::uint32_t seed = 1;
    // Passes over the station; more are added while the capture is smaller than minimumBytes.
    int passes = 2;
    std::uint64_t minimumBytes = 0;
    // The start of the first pass (ms since 1970 UTC); the passes follow every 96 minutes.
    std::uint64_t firstPassMs = 1797154867000; // 2026-12-13 09:41:07 UTC
    // How far the station's clock is off: added to every reception time it writes. Two stations
    // that hear the same passes have the same seed and first pass, and their own clock offsets.
    std::int64_t clockOffsetMs = 0;
    // Leaves out every Nth satellite event (0: none), as a station that misses some frames.
    int missEvery = 0;
};

// Returns a capture as a logger writes it while the satellite passes over a station: a
// reception-time record before every frame (most written raw, every seventh escaped, one as a
// text time stamp), the satellite's TRX and OBC beacons and test messages, and other stations'
// frames among them. The same options always give the same bytes.
std::string GenerateCapture(const GeneratorOptions& options);

} // namespace orvex::kiss
