#pragma once

#include "share/share_settings.h"
#include "station/station_settings.h"

#include <QString>
#include <QStringList>

namespace orvex::ui {

// What "Share now" sends with, read from the station settings (the store the command line reads).
struct ShareNowSettings
{
    // The archive as the station settings name it (empty for the default).
    QString archive;
    share::ShareSettings settings;
    // What keeps the frames from being sent, one line each, naming the Station… field to set;
    // empty when they can be sent.
    QStringList missing;
};

ShareNowSettings ShareNowSettingsOf(const station::StationSettings& station);

} // namespace orvex::ui
