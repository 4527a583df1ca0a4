/*
 * Loads and stores the connection choices in the station's settings store. Loading starts from the
 * defaults of ConnectSettings and replaces host and port only with usable stored values; the log
 * path is computed afresh and not stored.
 */
#include "ui/live/live_settings.h"

#include "live/live_session.h"
#include "station/settings_store.h"

namespace orvex::ui {

namespace {

const QString kHost = QStringLiteral("live/host");
const QString kPort = QStringLiteral("live/port");
const QString kLogging = QStringLiteral("live/logging");

} // namespace

ConnectSettings LoadConnectSettings()
{
    const QSettings store = station::SettingsStore();
    ConnectSettings settings;
    const QString host = store.value(kHost).toString().trimmed();
    if (!host.isEmpty())
        settings.host = host;
    bool isNumber = false;
    // Read as uint so that 70000 fails the range test and leaves the default; narrowed first, it
    // would pass as 4464.
    const uint port = store.value(kPort).toUInt(&isNumber);
    if (isNumber && port >= 1 && port <= 65535)
        settings.port = static_cast<quint16>(port);
    settings.logging = store.value(kLogging, true).toBool();
    settings.logPath = live::LiveSession::defaultLogPath();
    return settings;
}

void StoreConnectSettings(const ConnectSettings& settings)
{
    QSettings store = station::SettingsStore();
    store.setValue(kHost, settings.host);
    store.setValue(kPort, settings.port);
    store.setValue(kLogging, settings.logging);
}

} // namespace orvex::ui
