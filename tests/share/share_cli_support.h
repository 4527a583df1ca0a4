#pragma once

// What the tests of orvex-decode --share have in common: the station, its captures, and reading
// back what the telemetry server got.
#include "tests/archive/archive_fixture.h"
#include "tests/share/telemetry_server.h"
#include "tests/share/test_station.h"
#include "tools/kiss_builder/kiss_builder.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::test {

// 2026-12-13T09:41:42.000Z.
inline constexpr std::int64_t kFirstMs = 1'797'154'902'000;

// --share with every setting given, the archive and the server, then the arguments.
inline std::vector<std::string> ShareArgs(
    const std::string& db, const std::string& server, const std::vector<std::string>& more = {})
{
    std::vector<std::string> args{"--share", "--db", db, "--server", server, "--norad-id", "99999", "--station",
        kStation, "--location", kLocation};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A capture of count timed TRX beacons, a minute apart from kFirstMs on, numbered from first.
inline std::string Beacons(int count, int first = 1, std::int64_t startMs = kFirstMs)
{
    std::string capture;
    for (int n = first; n < first + count; ++n)
        capture += Timed(startMs + (n - first) * 60'000, TrxPayload(n));
    return capture;
}

// The uptime of each TRX beacon the server got, in order: which beacons were sent.
inline QList<int> BeaconsPosted(const TelemetryServer& server)
{
    QList<int> beacons;
    for (const TelemetryServer::Request& request : server.requests()) {
        const QByteArray frame = QByteArray::fromHex(QByteArray::fromStdString(FormField(request.body, "frame")));
        // The payload starts after the 16 bytes of addresses, control and protocol.
        beacons.append(frame.mid(16).split(',').value(0).toInt());
    }
    return beacons;
}

// "SOURCE TIMESTAMP FRAME" of each request, in order.
inline QStringList Posted(const TelemetryServer& server)
{
    QStringList posted;
    for (const TelemetryServer::Request& request : server.requests()) {
        posted.append(QString::fromStdString(FormField(request.body, "source") + ' '
            + FormField(request.body, "timestamp") + ' ' + FormField(request.body, "frame")));
    }
    return posted;
}

// The frame as its form field writes it: upper-case hex.
inline std::string FrameHex(const std::string& frame)
{
    return QByteArray::fromStdString(frame).toHex().toUpper().toStdString();
}

} // namespace orvex::test
