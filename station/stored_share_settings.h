#pragma once

#include "share/share_settings.h"
#include "station/station_settings.h"

#include <string>

namespace orvex::station {

// What sharing takes from the station settings: the NORAD ID, the call sign, the location and
// the server (the SatNOGS DB's when none is set).
struct StoredShareSettings
{
    share::ShareSettings settings;
    // Why a stored value cannot be used, such as a NORAD ID that is no number ("the NORAD ID
    // 'ORVEX' in the window's Station settings is not a catalogue number from 1 to 2147483647");
    // such a value counts as not set. Empty when it can be used or is not set.
    std::string noradIdProblem;
    std::string callSignProblem;
};

StoredShareSettings ShareSettingsOf(const StationSettings& station);

} // namespace orvex::station
