/*
 * Opens the user-scope QSettings in place for the caller, uncopied.
 */
#include "station/settings_store.h"

namespace orvex::station {

QSettings SettingsStore()
{
    return QSettings(QSettings::UserScope, QStringLiteral("ORVEX"), QStringLiteral("orvex-decoder"));
}

} // namespace orvex::station
