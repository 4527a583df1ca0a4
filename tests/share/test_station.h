#pragma once

// The station that the sharing tests send as.
#include "share/share_settings.h"

#include <string>

namespace orvex::test {

// PY2XYZ at -33.4489,-70.6693, sharing NORAD ID 99999 with server.
inline share::ShareSettings TestStationSettings(const std::string& server)
{
    share::ShareSettings settings;
    settings.server = server;
    settings.noradId = 99999;
    settings.callSign = "PY2XYZ";
    settings.location = share::StationLocation{-33.4489, -70.6693};
    return settings;
}

} // namespace orvex::test
