#pragma once

#include "share/share_settings.h"
#include "share/sharing_run.h"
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

// "Share now": the station's pending receptions sent once (share::SharingRun, Batch), on a thread
// of its own so that neither a slow server nor a slow archive holds up the window. Nothing is sent
// before start(); cancel() lets the POST in flight have its answer.
class ShareRun : public share::SharingRun
{
public:
    ShareRun(const QString& archive, const share::ShareSettings& settings, QObject* parent = nullptr);
};

} // namespace orvex::ui
