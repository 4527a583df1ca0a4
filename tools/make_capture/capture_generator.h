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
};

// Returns a capture as a logger writes it while the satellite passes over a station: a
// reception-time record before every frame (most written raw, every seventh escaped, one as a
// text time stamp), the satellite's TRX and OBC beacons and test messages, and other stations'
// frames among them. The same options always give the same bytes.
std::string GenerateCapture(const GeneratorOptions& options);

} // namespace orvex::kiss
