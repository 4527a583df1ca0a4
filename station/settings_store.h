#pragma once

#include <QSettings>

namespace orvex::station {

// The user's settings store (QSettings) that the window's settings and the station settings
// share, under the program's organisation and name; the command line reads the same one.
QSettings SettingsStore();

} // namespace orvex::station
