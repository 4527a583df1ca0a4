#pragma once

#include "tools/kiss_builder/kiss_builder.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::test {

// 2026-12-13 09:41:07.999 UTC, shown to the second as "12/13/26 09:41:07" in the C locale.
inline constexpr std::uint64_t kReceptionTime = 1797154867999;

inline constexpr std::string_view kTrxPayload = "90061,59,3,2350,-512,5,7,QB2ABC,10,11,100,-3";
inline constexpr std::string_view kObcPayload = "OBC,12,3600,4100,2100,2200,2300,2400,2500,2600,300,1,2,3,86400,ABCD";
// Windows-1252: 0xB0 is the degree sign, 0x92 the right single quote.
inline constexpr std::string_view kTestMessagePayload = "Temp 20\xB0"
                                                        "C, sender\x92s test";

// Returns a KISS record of a satellite frame to "CQ" carrying payload.
inline std::string SatelliteRecord(std::string_view payload)
{
    return kiss::FrameRecord(kiss::UiFrame("CQ", kiss::kSatelliteCall, payload));
}

// Returns a KISS record of another station's frame.
inline std::string OtherStationRecord()
{
    return kiss::FrameRecord(kiss::UiFrame("APRS", "QB2ABC", ">on the air"));
}

inline QByteArray Bytes(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes);
}

} // namespace orvex::test
