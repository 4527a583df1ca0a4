#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <string>

class QNetworkRequest;

namespace orvex::share {

// What one request to the server brought back.
struct HttpReply
{
    // The HTTP status, or 0 when no answer came (failure says why).
    int status = 0;
    // The reason phrase ("Forbidden"); HTTP/2 has none.
    std::string statusText;
    // The body, or its start (HttpExchange::BodyLimit).
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    // Where a redirect points, resolved against the request's address; invalid when none.
    QUrl redirectTo;
    // Why no answer came ("cannot reach the server: connection refused", "no answer within 10 s").
    std::string failure;
    // The body grew past a BodyLimit::Refuse limit; status and body are then not to be read.
    bool tooLong = false;

    // The header's value, or an empty one when the reply has none.
    QByteArray header(const QByteArray& name) const;
};

// One request to the server at a time, for the sender and the pull alike: sent with the
// program's User-Agent and no redirect followed (a redirect is reported, never taken: a POST sent
// on may land on another service, a GET would take the token there), given up after its timeout,
// its body read as it comes, within a limit.
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    // What happens to a body longer than the limit.
    enum class BodyLimit {
        Keep, // its start is kept and the rest dropped: a server's error page can be any size
        Refuse, // the request is abandoned and the reply marked tooLong
    };

    HttpExchange(
        std::chrono::milliseconds timeout, qsizetype bodyLimit, BodyLimit overLimit, QObject* parent = nullptr);
    // A request in flight is abandoned, without answered.
    ~HttpExchange() override;

    void setTimeout(std::chrono::milliseconds timeout);

    // Sends a request: answered comes once, from the event loop, unless it is abandoned first.
    void get(QNetworkRequest request);
    void post(QNetworkRequest request, const QByteArray& body);
    // Abandons the request in flight, if any, without answered; true when there was one.
    bool abandon();

signals:
    void answered(const orvex::share::HttpReply& reply);

private:
    void prepare(QNetworkRequest& request);
    void watch();
    void onReadyRead();
    void onFinished();

    QNetworkAccessManager network_;
    QTimer timeoutTimer_;
    std::chrono::milliseconds timeout_;
    const qsizetype bodyLimit_;
    const BodyLimit overLimit_;

    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    bool tooLong_ = false;
    bool timedOut_ = false;
};

} // namespace orvex::share
