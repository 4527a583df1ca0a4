#pragma once

#include "tests/support/temp_dir.h"

#include <QString>

#include <cstdint>
#include <string>

namespace orvex::test {

// An archive that two stations filled, named by the station settings:
//  - DL1ABC's capture: OBC beacons of 4000 mV at kReceptionTime and of 4001 mV a minute later,
//    the message "hello" a minute after that, a beacon of 4002 mV a day later, and a TRX beacon
//    without a reception time;
//  - OK2XYZ's, whose clock is 1.5 s slow: the 4001 mV beacon and the message, then a beacon of
//    4003 mV two days later.
// So the 4001 mV beacon and the message are one frame each, received by both.
struct TwoStationArchive
{
    TwoStationArchive();

    TempDir dir;
    std::string archive;
    std::string firstCapture; // DL1ABC's
    std::string secondCapture; // OK2XYZ's
    // Where the 4001 mV beacon's record starts in each capture.
    std::uint64_t firstOffset = 0;
    std::uint64_t secondOffset = 0;
};

// An OBC beacon's payload with this battery voltage and the other fields as in kObcPayload.
std::string ObcPayload(int batteryMv);

// Stores station settings that name archive (a path or a URI).
void StoreArchiveLocation(const std::string& archive);

} // namespace orvex::test
