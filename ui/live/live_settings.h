#pragma once

#include <QString>

namespace orvex::ui {

// Where "Connect to modem…" connects and what it logs to.
struct ConnectSettings
{
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 8001;
    // Whether received records are appended to logPath.
    bool logging = true;
    QString logPath;
};

// Returns the host, port and logging choice of the last connection (127.0.0.1, 8001 and logging
// before the first), with today's default log file: a log named after yesterday's date would
// mix two days. Kept in the user's settings (QSettings).
ConnectSettings LoadConnectSettings();
void StoreConnectSettings(const ConnectSettings& settings);

} // namespace orvex::ui
