#pragma once

// The station that the sharing tests send as.
#include "share/share_settings.h"

#include <string>

namespace orvex::test {

inline const std::string kStation = "PY2XYZ";
inline constexpr share::StationLocation kStationLocation{-33.4489, -70.6693};
// kStationLocation as --location takes it.
inline const std::string kLocation = "-33.4489,-70.6693";

// kStation at kStationLocation, sharing NORAD ID 99999 with server.
inline share::ShareSettings TestStationSettings(const std::string& server)
{
    share::ShareSettings settings;
    settings.server = server;
    settings.noradId = 99999;
    settings.callSign = kStation;
    settings.location = kStationLocation;
    return settings;
}

} // namespace orvex::test
