#pragma once

#include "station/station_settings.h"

#include <string>

namespace orvex::test {

// Complete station settings that share the receptions of archive with server, sharing on:
// PY2XYZ in Santiago de Chile, NORAD ID 99999.
station::StationSettings SharingStation(const std::string& archive, const std::string& server);

} // namespace orvex::test
