/*
 * Accepts loopback connections, cuts each client's bytes into HTTP requests, records them and
 * writes back a chosen answer. The event loop drives it: listen() opens the port,
 * onNewConnection() adopts the sockets, and onReadyRead() gathers bytes per socket in buffers_
 * until a request is whole, then passes it to answer(). A request joins requests_ before it is
 * answered, because the script is indexed by that list's size. The free functions at the end take
 * form bodies apart and build answers for a script or responder.
 */
#include "tests/share/telemetry_server.h"

#include <QHostAddress>
#include <QSslServer>
#include <QUrl>

namespace orvex::test {

namespace {

constexpr QByteArrayView kHeaderEnd = "\r\n\r\n";

// Reads the request line and headers; nothing when they are not all there yet.
std::optional<TelemetryServer::Request> ReadHead(const QByteArray& head)
{
    // Splitting at '\n' leaves a '\r' on the pieces, which the trimmed() calls take off.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // "POST /x HTTP/1.1" gives three parts, and the version is then dropped. Any other count
    // returns nothing, on which the caller aborts the connection.
    if (requestLine.size() != 3)
        return std::nullopt;
    TelemetryServer::Request request;
    request.method = requestLine[0];
    request.path = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Only the first colon separates, so "Host: a:80" keeps the value "a:80". Lines without a
        // name before a colon are skipped, and a repeated header keeps its last value.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    return request;
}

} // namespace

TelemetryServer::TelemetryServer(QObject* parent)
    : QObject(parent)
{
}

TelemetryServer::~TelemetryServer() = default;

bool TelemetryServer::listen(std::optional<QSslConfiguration> tls, quint16 port)
{
    tls_ = tls.has_value();
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*tls);
        server_ = std::move(server);
    } else {
        server_ = std::make_unique<QTcpServer>();
    }
    // This signal comes once a connection is in the queue; with QSslServer that is after the TLS
    // handshake, so nextPendingConnection() has a socket ready to read.
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &TelemetryServer::onNewConnection);
    return server_->listen(QHostAddress::LocalHost, port);
}

quint16 TelemetryServer::port() const
{
    // The port is 0 until listen() has made a server, so url() is useful only after it.
    return server_ ? server_->serverPort() : 0;
}

std::string TelemetryServer::url() const
{
    const char* scheme = tls_ ? "https://localhost:" : "http://127.0.0.1:";
    return scheme + std::to_string(port()) + "/api/telemetry/";
}

void TelemetryServer::onNewConnection()
{
    while (QTcpSocket* client = server_->nextPendingConnection()) {
        // The socket starts as a child of the QTcpServer; from here it belongs to this object,
        // until its disconnected handler drops its buffer and schedules its deletion.
        client->setParent(this);
        connect(client, &QTcpSocket::readyRead, this, [this, client] { onReadyRead(client); });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            buffers_.remove(client);
            client->deleteLater();
        });
        // Bytes that arrived before readyRead was connected may raise no further signal, so they
        // are read now.
        onReadyRead(client);
    }
}

void TelemetryServer::onReadyRead(QTcpSocket* client)
{
    QByteArray& buffer = buffers_[client];
    buffer += client->readAll();
    // One read may bring part of a request or several at once. The loop takes out whole requests
    // and leaves an unfinished rest in the buffer for the next call.
    while (true) {
        const qsizetype headEnd = buffer.indexOf(kHeaderEnd);
        if (headEnd < 0)
            return;
        std::optional<Request> request = ReadHead(buffer.left(headEnd));
        if (!request) {
            client->abort();
            return;
        }
        // A missing or non-numeric Content-Length counts as 0. With a head of 60 bytes and a
        // length of 10, the body starts at 64 and the request is whole at 74 bytes; until then the
        // head is parsed anew on each call.
        const qsizetype length = request->headers.value("content-length", "0").toLongLong();
        const qsizetype bodyStart = headEnd + kHeaderEnd.size();
        if (buffer.size() < bodyStart + length)
            return;
        request->body = buffer.mid(bodyStart, length);
        buffer.remove(0, bodyStart + length);
        // Appending comes first: the callback already finds this request in requests(), and
        // answer() counts it.
        requests_.append(*request);
        if (onRequest_)
            onRequest_(*request);
        answer(client, *request);
    }
}

void TelemetryServer::answer(QTcpSocket* client, const Request& request)
{
    // A responder takes precedence. Otherwise, with three scripted answers, request 1 takes index
    // min(1, 3) - 1 = 0 and request 5 takes min(5, 3) - 1 = 2. The script must hold at least one
    // answer, or the index would be -1.
    const Answer scripted = responder_ ? responder_(request) : script_.at(std::min(requests_.size(), script_.size()) - 1);
    if (scripted.silent)
        return;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(scripted.status) + ' ' + scripted.reason + "\r\n";
    reply += "Content-Type: application/json\r\n";
    // The connection stays open after the reply, so the client needs this length, 0 included, to
    // know where the body ends.
    reply += "Content-Length: " + QByteArray::number(scripted.body.size()) + "\r\n";
    if (!scripted.location.isEmpty())
        reply += "Location: " + scripted.location + "\r\n";
    for (const auto& [name, value] : scripted.headers)
        reply += name + ": " + value + "\r\n";
    reply += "\r\n" + scripted.body;
    client->write(reply);
}

std::vector<std::pair<std::string, std::string>> FormFields(const QByteArray& body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    for (QByteArray field : body.split('&')) {
        // Blanks must be restored before percent-decoding, so that an encoded plus survives:
        // "1%2B2+3" becomes "1%2B2 3", then "1+2 3".
        field.replace('+', ' ');
        const qsizetype equals = field.indexOf('=');
        fields.emplace_back(QByteArray::fromPercentEncoding(field.left(equals)).toStdString(),
            QByteArray::fromPercentEncoding(field.mid(equals + 1)).toStdString());
    }
    return fields;
}

std::string FormField(const QByteArray& body, const std::string& name)
{
    // When a name is repeated, the first field wins.
    for (const auto& [key, value] : FormFields(body)) {
        if (key == name)
            return value;
    }
    return "(none)";
}

TelemetryServer::Answer Reply(int status, QByteArray reason, QByteArray body, QByteArray location)
{
    TelemetryServer::Answer answer;
    answer.status = status;
    answer.reason = std::move(reason);
    answer.body = std::move(body);
    answer.location = std::move(location);
    return answer;
}

TelemetryServer::Answer Silent()
{
    TelemetryServer::Answer answer;
    answer.silent = true;
    return answer;
}

} // namespace orvex::test
