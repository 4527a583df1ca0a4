/*
 * Gathers what a sharing run needs from the station settings, together with the reasons it cannot
 * start.
 */
#include "ui/station/share_run.h"

#include "station/sharing_checks.h"
#include "ui/station/setting_text.h"

namespace orvex::ui {

ShareNowSettings ShareNowSettingsOf(const station::StationSettings& station)
{
    const station::StoredShareSettings stored = station::ShareSettingsOf(station);
    ShareNowSettings now{station.archive, stored.settings, {}};
    if (!station.sharing)
        now.missing.append(QStringLiteral("sharing is off: turn on \"Share frames with the SatNOGS DB\" in Station…"));
    // Checked even when sharing is off: missing can hold that line and, after it, the problems of
    // the settings.
    for (const share::SettingProblem& problem : station::SharingProblems(stored, stored.settings))
        now.missing.append(WindowText(problem));
    return now;
}

} // namespace orvex::ui
