#pragma once

#include "share/share_settings.h"
#include "station/station_settings.h"

#include <optional>
#include <string>
#include <vector>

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

// The problems of the settings sharing goes with (the stored ones, or the command line's options
// over them), as share::ShareSettingsProblems finds them; a stored value that cannot be used is
// said as such (SettingProblem::stored), not as none.
std::vector<share::SettingProblem> SharingProblems(const StoredShareSettings& stored, const share::ShareSettings& used);

// What sharing needs and the station settings leave out, as the Station dialog asks for it before
// it stores sharing turned on: SharingProblems of the settings alone, but for a NORAD ID that is a
// number other than 0 outside the catalogue (above 2147483647, or signed: "+5"). The dialog keeps
// such a number, and sharing then asks to correct it.
std::vector<share::SettingProblem> MissingForSharing(const StationSettings& station);

// Why the stored settings give no NORAD ID to pull with: none is set, or the one kept cannot be
// used; nothing when they give one.
std::optional<share::SettingProblem> NoradIdProblem(const StoredShareSettings& stored);

} // namespace orvex::station
