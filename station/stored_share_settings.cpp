/*
 * Builds the settings sharing works with from the station settings. A value that is empty or
 * cannot be used is left at its default, and for the NORAD ID and the call sign a problem text
 * tells the second case from the first.
 */
#include "station/stored_share_settings.h"

namespace orvex::station {

StoredShareSettings ShareSettingsOf(const StationSettings& station)
{
    StoredShareSettings stored;
    share::ShareSettings& settings = stored.settings;
    if (!station.server.isEmpty())
        settings.server = station.server.toStdString();
    const std::string noradId = station.noradId.toStdString();
    if (!noradId.empty()) {
        settings.noradId = share::ParseNoradId(noradId);
        if (!settings.noradId) {
            stored.noradIdProblem = "the NORAD ID '" + noradId
                + "' in the window's Station settings is not a catalogue number from 1 to 2147483647";
        }
    }
    stored.callSignProblem = CallSignProblemOf(station);
    // An empty call sign has no problem either and is copied as it is.
    if (stored.callSignProblem.empty())
        settings.callSign = station.callSign.toStdString();
    if (station.latitude && station.longitude)
        settings.location = share::StationLocation{*station.latitude, *station.longitude};
    return stored;
}

} // namespace orvex::station
