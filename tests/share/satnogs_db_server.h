#pragma once

#include "tests/share/telemetry_server.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>

#include <cstdint>
#include <string>

namespace orvex::test {

// A stand-in for the SatNOGS DB's telemetry list on a loopback port, answering GET as the DB
// does: the rows between ?start= and ?end= (inclusive), newest first, in pages of pageSize, in
// either pagination shape; 401 with a body that echoes the token sent when it is not the one
// expected. It does not filter by ?satellite=, so that another satellite's rows reach the client.
// Single requests can be answered otherwise (429, 5xx, silence) by their number.
class SatnogsDbServer
{
public:
    enum class Shape {
        PageNumbers, // a bare array, ?page=N, the next page in the Link header, 404 past the end
        Cursor, // {"next", "previous", "results"}, ?cursor=, and the same Link header
    };

    explicit SatnogsDbServer(Shape shape, int pageSize = 25);

    bool listen() { return server_.listen(); }
    std::string url() const { return server_.url(); }

    void setToken(const QByteArray& token) { token_ = token; }
    // Rows in any order; they are served newest first.
    void setRows(QList<QJsonObject> rows);
    // Request number n (from 1) gets this answer instead.
    void answerRequest(int n, TelemetryServer::Answer answer) { overrides_[n] = std::move(answer); }

    const QList<TelemetryServer::Request>& requests() const { return server_.requests(); }
    TelemetryServer& server() { return server_; }

    // A row as the DB gives it.
    static QJsonObject Row(
        const QString& frameHex, const QString& timestamp, const QString& observer, std::uint32_t noradId = 99999);

private:
    TelemetryServer::Answer respond(const TelemetryServer::Request& request);

    TelemetryServer server_;
    Shape shape_;
    int pageSize_;
    QByteArray token_;
    QList<QJsonObject> rows_; // newest first
    QList<std::int64_t> times_; // of rows_
    QMap<int, TelemetryServer::Answer> overrides_;
};

} // namespace orvex::test
