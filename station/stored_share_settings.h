#pragma once

#include "share/share_settings.h"
#include "station/station_settings.h"

#include <string>
#include <vector>

namespace orvex::station {

// What sharing takes from the station settings: the NORAD ID, the call sign, the location and
// the server (the SatNOGS DB's when none is set).
struct StoredShareSettings
{
    share::ShareSettings settings;
    // The stored values that cannot be used, such as a NORAD ID that is no number; they count as
    // not set.
    std::vector<std::string> problems;
};

StoredShareSettings ShareSettingsOf(const StationSettings& station);

} // namespace orvex::station
