#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvex::test {

// A stand-in for the telemetry server on a loopback port (HTTP/1.1, or HTTPS with a given
// certificate): it records every request and answers each by a script.
class TelemetryServer : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        int status = 201;
        QByteArray reason = "Created";
        QByteArray body;
        // A Location header, for redirects.
        QByteArray location;
        // Never answers: the connection stays open and silent.
        bool silent = false;
        // More headers (Link, Retry-After).
        QList<std::pair<QByteArray, QByteArray>> headers;
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    explicit TelemetryServer(QObject* parent = nullptr);
    ~TelemetryServer() override;

    // Listens on 127.0.0.1, on the port given or one the system picks, over TLS when a
    // configuration (certificate and key) is given.
    bool listen(std::optional<QSslConfiguration> tls = std::nullopt, quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:PORT/api/telemetry/", or https://localhost:PORT/... over TLS.
    std::string url() const;

    // Request n gets answer n; the last answer goes on for every request after it.
    void setScript(QList<Answer> answers) { script_ = std::move(answers); }
    // Answers every request in place of the script, when set.
    void setResponder(std::function<Answer(const Request&)> responder) { responder_ = std::move(responder); }
    // Called as each request comes, before it is answered.
    void setOnRequest(std::function<void(const Request&)> onRequest) { onRequest_ = std::move(onRequest); }

    const QList<Request>& requests() const { return requests_; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* client);
    void answer(QTcpSocket* client, const Request& request);

    std::unique_ptr<QTcpServer> server_;
    bool tls_ = false;
    QList<Answer> script_{Answer{}};
    std::function<Answer(const Request&)> responder_;
    std::function<void(const Request&)> onRequest_;
    QList<Request> requests_;
    QMap<QTcpSocket*, QByteArray> buffers_;
};

// The fields of a form body in their order, percent-decoded ('+' a blank).
std::vector<std::pair<std::string, std::string>> FormFields(const QByteArray& body);

// The value of one field of a form body, or "(none)".
std::string FormField(const QByteArray& body, const std::string& name);

// An answer of this status and reason phrase, with this body and Location header.
TelemetryServer::Answer Reply(int status, QByteArray reason, QByteArray body = {}, QByteArray location = {});
// No answer at all: the connection stays open and silent.
TelemetryServer::Answer Silent();

} // namespace orvex::test
