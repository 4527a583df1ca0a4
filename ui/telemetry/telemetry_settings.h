#pragma once

#include <QByteArray>
#include <QStringList>

namespace orvex::ui {

// What the Telemetry window remembers between runs (QSettings, the user's configuration).
struct TelemetrySettings
{
    QStringList plotted; // SeriesId keys, in the order they were chosen
    QByteArray geometry;
    QByteArray splitter;
};

// Returns the remembered settings; before any were stored, the battery voltage is plotted.
TelemetrySettings LoadTelemetrySettings();
void StoreTelemetrySettings(const TelemetrySettings& settings);

} // namespace orvex::ui
