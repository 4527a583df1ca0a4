#include "tests/ui/sharing_station.h"

namespace orvex::test {

station::StationSettings SharingStation(const std::string& archive, const std::string& server)
{
    station::StationSettings settings;
    settings.callSign = QStringLiteral("PY2XYZ");
    settings.latitude = -33.4489;
    settings.longitude = -70.6693;
    settings.archive = QString::fromStdString(archive);
    settings.noradId = QStringLiteral("99999");
    settings.sharing = true;
    settings.server = QString::fromStdString(server);
    return settings;
}

} // namespace orvex::test
