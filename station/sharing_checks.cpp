/*
 * Draws the sharing settings out of the station settings and says what keeps them from being used.
 * ShareSettingsOf leaves an unusable value unset and keeps the reason beside it; SharingProblems
 * and NoradIdProblem give that reason where the value would otherwise just count as missing, and
 * MissingForSharing filters the list for the Station dialog.
 */
#include "station/sharing_checks.h"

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
        // With "ORVEX" the ID stays unset and the reason is kept; an empty field leaves it unset
        // without one.
        if (!settings.noradId) {
            stored.noradIdProblem = "the NORAD ID '" + noradId
                + "' in the window's Station settings is not a catalogue number from 1 to 2147483647";
        }
    }
    stored.callSignProblem = CallSignProblemOf(station);
    if (stored.callSignProblem.empty())
        settings.callSign = station.callSign.toStdString();
    // Half a position is no place: with only one of the two the location stays unset.
    if (station.latitude && station.longitude)
        settings.location = share::StationLocation{*station.latitude, *station.longitude};
    return stored;
}

std::vector<share::SettingProblem> SharingProblems(const StoredShareSettings& stored, const share::ShareSettings& used)
{
    std::vector<share::SettingProblem> problems = share::ShareSettingsProblems(used);
    // A stored value that could not be used left none: say why instead.
    for (share::SettingProblem& problem : problems) {
        // A call sign given over the stored one may have a fault of its own; that problem stays,
        // as used.callSign is then not empty.
        if (problem.field == share::ShareField::NoradId && !stored.noradIdProblem.empty())
            problem = {problem.field, stored.noradIdProblem, true};
        else if (problem.field == share::ShareField::CallSign && used.callSign.empty()
            && !stored.callSignProblem.empty())
            problem = {problem.field, stored.callSignProblem, true};
    }
    return problems;
}

std::vector<share::SettingProblem> MissingForSharing(const StationSettings& station)
{
    const StoredShareSettings stored = ShareSettingsOf(station);
    std::vector<share::SettingProblem> problems = SharingProblems(stored, stored.settings);
    // QString's reading: digits after an optional sign, up to 2^64 - 1.
    const bool numberGiven = station.noradId.toULongLong() != 0;
    // "3000000000" reads as other than 0, so its problem is dropped; "ORVEX" and "0" read as 0 and
    // theirs stays.
    std::erase_if(problems, [&](const share::SettingProblem& problem) {
        return problem.field == share::ShareField::NoradId && problem.stored && numberGiven;
    });
    return problems;
}

std::optional<share::SettingProblem> NoradIdProblem(const StoredShareSettings& stored)
{
    if (stored.settings.noradId)
        return std::nullopt;
    if (!stored.noradIdProblem.empty())
        return share::SettingProblem{share::ShareField::NoradId, stored.noradIdProblem, true};
    return share::SettingProblem{share::ShareField::NoradId, "no NORAD ID"};
}

} // namespace orvex::station
