#pragma once

#include <QString>

#include <optional>
#include <string>

namespace orvex::station {

// The station's settings, one store (QSettings) for the window and the command line. The window's
// "Station…" dialog writes them; the command line reads them, its options override them for one
// run, and it never writes them.
struct StationSettings
{
    // The station's call sign, as station::NormalCallSign keeps it; empty when none was given.
    QString callSign;
    // Decimal degrees, north and east positive; empty until the user gives them.
    std::optional<double> latitude;
    std::optional<double> longitude;
    // The archive: empty for the default SQLite file, else an SQLite file's path or a
    // postgresql:// URI. A password never stays in it (see StoreStationSettings).
    QString archive;
    // "Keep received frames in the archive": live reception archives every frame.
    bool keepReceivedFrames = true;

    // Sharing each reception with a telemetry server, off until the user turns it on.
    QString noradId;
    bool sharing = false;
    QString server;
};

// Reads the settings; what was never set has the defaults above.
StationSettings LoadStationSettings();

// Why the stored call sign cannot be used, such as "the call sign 'DL1 ABC' in the window's
// Station settings holds a blank: a call sign is one word"; empty when it can, or none is stored.
std::string CallSignProblemOf(const StationSettings& settings);

// Writes the settings. A password in the archive's URI is not written: the settings file is
// plain text. Returns false when the URI held one, so that the caller can tell the user to keep
// it in ~/.pgpass (or PGPASSFILE) instead.
bool StoreStationSettings(const StationSettings& settings);

} // namespace orvex::station
