/*
 * Loads and stores the station settings, one key for each field of StationSettings.
 * LoadStationSettings trims the text and drops degrees out of range but keeps a faulty call sign,
 * which CallSignProblemOf explains; StoreStationSettings writes the fields back, without a
 * password in the archive's URI.
 */
#include "station/station_settings.h"

#include "archive/archive.h"
#include "station/call_sign.h"
#include "station/settings_store.h"

namespace orvex::station {

namespace {

// These keys must stay as they are: a value stored under another key is not found and reads as
// never set.
const QString kCallSign = QStringLiteral("station/callSign");
const QString kLatitude = QStringLiteral("station/latitude");
const QString kLongitude = QStringLiteral("station/longitude");
const QString kArchive = QStringLiteral("station/archive");
const QString kKeepReceivedFrames = QStringLiteral("station/keepReceivedFrames");
const QString kNoradId = QStringLiteral("station/noradId");
const QString kSharing = QStringLiteral("station/sharing");
const QString kServer = QStringLiteral("station/server");

std::optional<double> Degrees(const QSettings& store, const QString& key, double limit)
{
    bool isNumber = false;
    const double value = store.value(key).toDouble(&isNumber);
    // A missing key converts to no number, so it too gives no value. The limits themselves are in
    // range.
    if (!isNumber || value < -limit || value > limit)
        return std::nullopt;
    return value;
}

} // namespace

StationSettings LoadStationSettings()
{
    const QSettings store = SettingsStore();
    StationSettings settings;
    settings.callSign = QString::fromStdString(NormalCallSign(store.value(kCallSign).toString().toStdString()));
    settings.latitude = Degrees(store, kLatitude, 90);
    settings.longitude = Degrees(store, kLongitude, 180);
    settings.archive = store.value(kArchive).toString().trimmed();
    // The only setting that is on when the store has no value for it.
    settings.keepReceivedFrames = store.value(kKeepReceivedFrames, true).toBool();
    settings.noradId = store.value(kNoradId).toString().trimmed();
    settings.sharing = store.value(kSharing, false).toBool();
    settings.server = store.value(kServer).toString().trimmed();
    return settings;
}

std::string CallSignProblemOf(const StationSettings& settings)
{
    const CallSignCheck check = CheckCallSign(settings.callSign.toStdString());
    // No call sign is not a wrong one, so it gives no text here.
    if (check.fault == CallSignFault::None || check.fault == CallSignFault::Empty)
        return {};
    return "the call sign '" + check.callSign + "' in the window's Station settings " + CallSignFaultText(check);
}

bool StoreStationSettings(const StationSettings& settings)
{
    QSettings store = SettingsStore();
    store.setValue(kCallSign, settings.callSign);
    // Removed when empty, or the old value would come back at the next load.
    if (settings.latitude)
        store.setValue(kLatitude, *settings.latitude);
    else
        store.remove(kLatitude);
    if (settings.longitude)
        store.setValue(kLongitude, *settings.longitude);
    else
        store.remove(kLongitude);
    const std::string archive = settings.archive.toStdString();
    const std::string kept = archive::RemovePassword(archive);
    store.setValue(kArchive, QString::fromStdString(kept));
    store.setValue(kKeepReceivedFrames, settings.keepReceivedFrames);
    store.setValue(kNoradId, settings.noradId);
    store.setValue(kSharing, settings.sharing);
    store.setValue(kServer, settings.server);
    store.sync();
    // Equal texts mean that there was no password to take out.
    return kept == archive;
}

} // namespace orvex::station
