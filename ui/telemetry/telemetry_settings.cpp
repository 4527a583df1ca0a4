/*
 * Loads and saves the plotted keys, geometry and splitter state as one TelemetrySettings, through
 * the QSettings object that station::SettingsStore returns. Both directions share the three key
 * names below, so renaming one loses what users have stored under it.
 */
#include "ui/telemetry/telemetry_settings.h"

#include "station/settings_store.h"

namespace orvex::ui {

namespace {

const QString kPlotted = QStringLiteral("telemetry/plotted");
const QString kGeometry = QStringLiteral("telemetry/geometry");
const QString kSplitter = QStringLiteral("telemetry/splitter");

} // namespace

TelemetrySettings LoadTelemetrySettings()
{
    const QSettings store = station::SettingsStore();
    TelemetrySettings settings;
    // An empty list stays empty: the user took every value off the plot.
    settings.plotted = store.contains(kPlotted) ? store.value(kPlotted).toStringList()
                                                : QStringList{QStringLiteral("obc/battery_mV")};
    settings.geometry = store.value(kGeometry).toByteArray();
    settings.splitter = store.value(kSplitter).toByteArray();
    return settings;
}

void StoreTelemetrySettings(const TelemetrySettings& settings)
{
    QSettings store = station::SettingsStore();
    // All three values are overwritten, so a caller that changes one must have filled in the
    // others first.
    store.setValue(kPlotted, settings.plotted);
    store.setValue(kGeometry, settings.geometry);
    store.setValue(kSplitter, settings.splitter);
}

} // namespace orvex::ui
