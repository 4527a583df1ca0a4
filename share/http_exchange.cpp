/*
 * Runs one HTTP request at a time and reports its outcome through answered. get() and post() both
 * go through prepare(), which drops a request still running and clears the state of the last one,
 * and watch(), which connects the reply and starts the timeout. onReadyRead() collects the body up
 * to bodyLimit_, and onFinished() turns the result into an HttpReply. reply_ is set only while a
 * request is under way; abandon() ends one without an answer.
 */
#include "share/http_exchange.h"

#include "orvex/version.h"

#include <QNetworkRequest>

#include <charconv>
#include <iterator>
#include <utility>

namespace orvex::share {

namespace {

constexpr qsizetype kReadChunk = 64 * 1024;

// The failures users meet, in their words; Qt's own text otherwise.
std::string NetworkFailure(const QNetworkReply& reply)
{
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return "cannot reach the server: connection refused";
    case QNetworkReply::HostNotFoundError:
        return "cannot reach the server: host " + reply.url().host().toStdString() + " not found";
    case QNetworkReply::RemoteHostClosedError:
        return "the server closed the connection without an answer";
    case QNetworkReply::SslHandshakeFailedError:
        return "no secure connection to the server: " + reply.errorString().toStdString();
    default:
        return "cannot reach the server: " + reply.errorString().toStdString();
    }
}

// "10" for 10 s, "0.25" for 250 ms.
std::string Seconds(std::chrono::milliseconds duration)
{
    char text[32];
    const double seconds = static_cast<double>(duration.count()) / 1000;
    // to_chars writes no terminating null, so the string is built from the end pointer it returns.
    const auto end = std::to_chars(std::begin(text), std::end(text), seconds).ptr;
    return std::string(std::begin(text), end);
}

} // namespace

QByteArray HttpReply::header(const QByteArray& name) const
{
    // The first match wins. A missing header and one with an empty value both come back empty.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpExchange::HttpExchange(std::chrono::milliseconds timeout, qsizetype bodyLimit, BodyLimit overLimit, QObject* parent)
    : QObject(parent)
    , timeout_(timeout)
    , bodyLimit_(bodyLimit)
    , overLimit_(overLimit)
{
    timeoutTimer_.setSingleShot(true);
    connect(&timeoutTimer_, &QTimer::timeout, this, [this] {
        // Set before abort(), which can run onFinished() before it returns; that is where the flag
        // is read.
        timedOut_ = true;
        if (reply_)
            reply_->abort();
    });
    network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpExchange::~HttpExchange()
{
    abandon();
}

void HttpExchange::setTimeout(std::chrono::milliseconds timeout)
{
    timeout_ = timeout;
}

void HttpExchange::prepare(QNetworkRequest& request)
{
    // Comes before the resets below, so that nothing of the old request can touch the body or
    // flags of the new one.
    abandon();
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray::fromStdString("orvex-decoder/" ORVEX_VERSION));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    body_.clear();
    tooLong_ = false;
    timedOut_ = false;
}

void HttpExchange::get(QNetworkRequest request)
{
    prepare(request);
    reply_ = network_.get(request);
    watch();
}

void HttpExchange::post(QNetworkRequest request, const QByteArray& body)
{
    prepare(request);
    reply_ = network_.post(request, body);
    watch();
}

void HttpExchange::watch()
{
    connect(reply_, &QNetworkReply::readyRead, this, &HttpExchange::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &HttpExchange::onFinished);
    // One limit for the whole exchange: arriving bytes do not restart it, so a slow but steady
    // body can still time out.
    timeoutTimer_.start(timeout_);
}

bool HttpExchange::abandon()
{
    timeoutTimer_.stop();
    if (!reply_)
        return false;
    QNetworkReply* reply = reply_;
    // Clearing reply_ and disconnecting come before abort(), whose finished signal would otherwise
    // reach onFinished() and emit answered for a dropped request.
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    return true;
}

void HttpExchange::onReadyRead()
{
    while (reply_ && reply_->bytesAvailable() > 0) {
        const QByteArray chunk = reply_->read(kReadChunk);
        if (chunk.isEmpty())
            break;
        // With a limit of 100, 80 bytes held and a chunk of 50, Keep takes 20 and goes on reading,
        // adding nothing more; otherwise the request is aborted as too long.
        if (body_.size() + chunk.size() <= bodyLimit_) {
            body_ += chunk;
        } else if (overLimit_ == BodyLimit::Keep) {
            body_ += chunk.left(bodyLimit_ - body_.size());
        } else {
            tooLong_ = true;
            reply_->abort();
            return;
        }
    }
}

void HttpExchange::onFinished()
{
    if (!reply_)
        return;
    // Collects bytes that are still unread. They can pass the limit and set tooLong_, so this
    // precedes the checks below.
    onReadyRead();
    timeoutTimer_.stop();
    QNetworkReply* reply = reply_;
    // Cleared before answered is emitted, so that a slot may start the next request at once.
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    HttpReply answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Both flags are tested before the status, because an aborted reply may already have received
    // its status line.
    if (tooLong_) {
        answer.tooLong = true;
    } else if (timedOut_) {
        answer.failure = "no answer within " + Seconds(timeout_) + " s";
    } else if (status.isValid()) {
        // Any HTTP status counts as an answer, even 404 or 500, which Qt reports as errors;
        // failure is for exchanges that brought no status.
        answer.status = status.toInt();
        answer.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
        answer.body = std::exchange(body_, {});
        answer.headers = reply->rawHeaderPairs();
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (target.isValid())
            answer.redirectTo = reply->request().url().resolved(target);
    } else {
        answer.failure = NetworkFailure(*reply);
    }
    // Drops a partial body after a timeout or an overrun; the answer does not carry it.
    body_.clear();
    // May send the next request.
    emit answered(answer);
}

} // namespace orvex::share
