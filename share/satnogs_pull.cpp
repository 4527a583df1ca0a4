/*
 * Pulls one satellite's telemetry over HTTP page by page, as a chain of event loop callbacks with
 * one request or one wait outstanding at a time. start() queues begin(), which checks the settings
 * and builds the first address; request() sends it, and onAnswer() hands a page to onPage(), a
 * passing failure to retry(), or ends the run. Rows gather in rows_ until writeRows() stores them,
 * so a later failure does not lose them. stop() writes the rest, moves the archive's mark on after
 * a complete pull and emits finished.
 */
#include "share/satnogs_pull.h"

#include "share/satnogs_rows.h"
#include "share/satnogs_token.h"
#include "share/server_answer.h"
#include "share/telemetry_form.h"

#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <utility>

namespace orvex::share {

namespace {

// What a message shows of an answer that is no telemetry page.
constexpr std::size_t kExcerptBytes = 200;

// Retry-After in seconds (the DB's throttling sends those); an HTTP date is taken for none.
std::optional<std::chrono::milliseconds> RetryAfter(const QByteArray& header)
{
    bool ok = false;
    const qlonglong seconds = header.trimmed().toLongLong(&ok);
    if (!ok || seconds < 0)
        return std::nullopt;
    return std::min(std::chrono::milliseconds(seconds * 1000), SatnogsPull::kLongestRetryAfter);
}

// The start of an answer's body on one line, valid UTF-8, with the token taken out.
std::string Excerpt(const QByteArray& body, const std::string& token)
{
    QString text = QString::fromUtf8(body.left(static_cast<qsizetype>(kExcerptBytes)));
    text.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f]+")), QStringLiteral(" "));
    return HideToken(text.trimmed().toStdString(), token);
}

int PortOf(const QUrl& url)
{
    // An address without a port gets its scheme's default, so an https address with :443 and the
    // same one without it count as one origin.
    return url.port(url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// Scheme, host and port must all agree: a next address that drops from https to http on the same
// host is another origin, and the token would go out unencrypted there.
bool SameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && PortOf(a) == PortOf(b);
}

std::string Shown(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo).toStdString();
}

} // namespace

std::string PullEndLine(const PullSummary& summary)
{
    return "SatNOGS DB: " + std::to_string(summary.frames) + " frames, " + std::to_string(summary.newReceptions)
        + " new";
}

std::vector<std::string> PullSummaryLines(const PullSummary& summary)
{
    std::vector<std::string> lines;
    if (summary.otherRows > 0) {
        lines.push_back("SatNOGS DB: skipped " + std::to_string(summary.otherRows)
            + (summary.otherRows == 1 ? " row" : " rows") + " of another satellite");
    }
    if (summary.malformedRows > 0) {
        lines.push_back("SatNOGS DB: skipped " + std::to_string(summary.malformedRows)
            + (summary.malformedRows == 1 ? " malformed row" : " malformed rows") + " (a bad frame, time or observer)");
    }
    lines.push_back(PullEndLine(summary));
    return lines;
}

int PullExitStatus(const PullSummary& summary)
{
    switch (summary.stop) {
    case PullStop::None:
        return 0;
    case PullStop::Settings:
        return 2;
    default:
        return 1;
    }
}

// A clock made here is a child of the pull and dies with it; a given one stays the caller's. A
// page over the limit is refused rather than cut, since the start of a JSON text cannot be parsed.
SatnogsPull::SatnogsPull(archive::Archive& archive, ShareClock* clock, QObject* parent)
    : QObject(parent)
    , archive_(archive)
    , clock_(clock ? clock : new SystemShareClock(this))
    , exchange_(kRequestTimeout, kLongestPage, HttpExchange::BodyLimit::Refuse)
    , random_([] { return QRandomGenerator::global()->generateDouble(); })
{
    connect(&exchange_, &HttpExchange::answered, this, &SatnogsPull::onAnswer);
    // The flags turn away a signal for a wait that was cancelled or has ended, which would
    // otherwise send a second request beside the current one.
    connect(clock_, &ShareClock::waited, this, [this] {
        if (running_ && waiting_) {
            waiting_ = false;
            request();
        }
    });
}

void SatnogsPull::setRequestTimeout(std::chrono::milliseconds timeout)
{
    exchange_.setTimeout(timeout);
}

void SatnogsPull::setRandom(std::function<double()> random)
{
    random_ = std::move(random);
}

void SatnogsPull::start(const PullSettings& settings)
{
    // The old request and wait go first, so that no answer to them is counted in the new run.
    exchange_.abandon();
    clock_->cancelWait();
    settings_ = settings;
    summary_ = {};
    rows_.clear();
    newestMs_.reset();
    lastWriteMs_ = clock_->nowMs();
    backoff_.reset();
    triesWithoutPage_ = 0;
    waiting_ = false;
    running_ = true;
    // Each start has its own number: after two starts in a row both begin() calls are still
    // queued, and the first finds run_ moved on and returns.
    ++run_;
    QMetaObject::invokeMethod(
        this, [this, run = run_] { begin(run); }, Qt::QueuedConnection);
}

void SatnogsPull::begin(unsigned run)
{
    if (run != run_ || !running_)
        return;
    server_ = QUrl(QString::fromStdString(settings_.server), QUrl::StrictMode);
    if (std::string problem = SecretServerProblem(settings_.server); !problem.empty()) {
        stop(PullStop::Settings, CommandLineText({ShareField::Server, std::move(problem)}));
        return;
    }
    if (settings_.noradId == 0) {
        stop(PullStop::Settings, CommandLineText({ShareField::NoradId, "no NORAD ID"}));
        return;
    }
    if (settings_.token.empty()) {
        stop(PullStop::Settings,
            "no SatNOGS DB API token: put it in " + DefaultTokenPath()
                + ", give --token-file FILE or set SATNOGS_DB_TOKEN (it is on your SatNOGS DB profile page)");
        return;
    }
    std::optional<std::int64_t> from = settings_.fromMs;
    try {
        const std::optional<std::int64_t> newest = archive_.newestPulled(settings_.server, settings_.noradId);
        const std::optional<std::int64_t> since
            = newest ? std::optional<std::int64_t>(*newest - kPullOverlapMs) : std::nullopt;
        // The mark may move on just when this pull leaves no gap after it. With the mark at day
        // 10, since is day 8: a from of day 7 covers it, one of day 9 does not. A from with no
        // earlier mark gives false, as older frames may be missing.
        coversSinceLast_ = !from || (since && *from <= *since);
        if (!from)
            from = since;
    } catch (const archive::ArchiveError& error) {
        stop(PullStop::Archive, std::string("stopped: ") + error.what());
        return;
    }
    QUrlQuery query(server_);
    // Always the satellite: without it the server gives every satellite's frames.
    query.addQueryItem(QStringLiteral("satellite"), QString::number(settings_.noradId));
    if (from)
        query.addQueryItem(QStringLiteral("start"), QString::fromStdString(TimestampField(*from)));
    // The server's end is inclusive; --to is not.
    if (settings_.toMs)
        query.addQueryItem(QStringLiteral("end"), QString::fromStdString(TimestampField(*settings_.toMs - 1)));
    pageUrl_ = server_;
    pageUrl_.setQuery(query);
    request();
}

void SatnogsPull::cancel()
{
    if (!running_)
        return;
    exchange_.abandon();
    clock_->cancelWait();
    stop(PullStop::Cancelled, "stopped: cancelled; the pages already in are kept");
}

void SatnogsPull::request()
{
    QNetworkRequest request(pageUrl_);
    // pageUrl_ is here either the address from the settings or a next one that passed
    // SameOrigin(), which is what keeps the token with the given server.
    request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArray::fromStdString("Token " + settings_.token));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    exchange_.get(request);
}

void SatnogsPull::onAnswer(const HttpReply& reply)
{
    const std::string page = "page " + std::to_string(summary_.pages + 1);
    // The order matters: status and body mean nothing in a reply that is too long, and status 0 is
    // no HTTP answer.
    if (reply.tooLong) {
        stop(PullStop::ServerAnswer,
            "stopped: the answer for " + page + " is longer than " + std::to_string(kLongestPage >> 20)
                + " MiB, which no telemetry page is");
        return;
    }
    if (reply.status == 0) {
        retry(reply.failure, std::nullopt);
        return;
    }
    const int status = reply.status;
    const std::string answered = "the server answered " + StatusLine(status, reply.statusText);
    if (status == 200) {
        onPage(reply.body, reply.header(QByteArrayLiteral("Link")));
        return;
    }
    // A 404 for the first page is not an end and falls through to the last case below.
    if (status == 404 && summary_.pages > 0) {
        // A page past the end.
        stop(PullStop::None, {});
        return;
    }
    if (status == 401 || status == 403) {
        stop(PullStop::TokenRefused,
            "stopped: " + answered
                + ": the API token was refused; "
                  "check it on your SatNOGS DB profile page");
        return;
    }
    // A 429 counts as a try like the other failures, so a server that keeps throttling ends the
    // pull after kTries.
    if (status == 429) {
        retry(answered, RetryAfter(reply.header(QByteArrayLiteral("Retry-After"))));
        return;
    }
    if (status >= 500 || status == 408) {
        retry(answered, std::nullopt);
        return;
    }
    std::string reason = "stopped: " + answered + " for " + Shown(pageUrl_);
    if (status >= 300 && status < 400) {
        reason += ", a redirect to " + (reply.redirectTo.isValid() ? Shown(reply.redirectTo) : "no address")
            + ", which is not followed: check the server address";
    } else if (const std::string excerpt = Excerpt(reply.body, settings_.token); !excerpt.empty()) {
        reason += ": " + excerpt;
    }
    stop(PullStop::ServerAnswer, reason);
}

void SatnogsPull::onPage(const QByteArray& body, const QByteArray& link)
{
    const TelemetryPage page = ReadTelemetryPage(body, link, pageUrl_);
    if (!page.error.empty()) {
        stop(PullStop::ServerAnswer,
            "stopped: " + page.error + " for " + Shown(pageUrl_) + ": check the server address");
        return;
    }
    for (const QJsonValue& value : page.rows) {
        TelemetryRow row = ReadTelemetryRow(value, settings_.noradId);
        switch (row.verdict) {
        case RowVerdict::Taken:
            ++summary_.frames;
            // The time is read before the reception is moved away. The maximum is taken so that
            // the order of the rows does not matter.
            newestMs_ = std::max(newestMs_.value_or(row.reception.timeMs), row.reception.timeMs);
            rows_.push_back(std::move(row.reception));
            break;
        case RowVerdict::Other:
            ++summary_.otherRows;
            break;
        case RowVerdict::Malformed:
            ++summary_.malformedRows;
            break;
        }
    }
    // A page counts even when all its rows were skipped, and it ends the run of failures, so
    // kTries applies to failures in succession.
    ++summary_.pages;
    triesWithoutPage_ = 0;
    backoff_.reset();
    // Either limit is enough: with pages of 1500 rows arriving quickly, the first stays in memory
    // and the second brings 3000 rows, written together.
    if (rows_.size() >= kRowsPerWrite || clock_->nowMs() - lastWriteMs_ >= kLongestUnwritten.count()) {
        if (const std::string error = writeRows(); !error.empty()) {
            stop(PullStop::Archive, "stopped: " + error);
            return;
        }
    }
    emit progress(summary_.pages, summary_.frames);
    if (!page.next) {
        stop(PullStop::None, {});
        return;
    }
    // The comparison is with server_, not with the page before, so a chain of addresses cannot
    // drift to another origin.
    if (!SameOrigin(*page.next, server_)) {
        stop(PullStop::ServerAnswer,
            "stopped: the next page is on another server (" + Shown(*page.next) + "), where the API token is not sent");
        return;
    }
    if (*page.next == pageUrl_) {
        stop(PullStop::ServerAnswer, "stopped: the server gives " + Shown(pageUrl_) + " as its own next page");
        return;
    }
    pageUrl_ = *page.next;
    request();
}

void SatnogsPull::retry(const std::string& reason, std::optional<std::chrono::milliseconds> retryAfter)
{
    ++triesWithoutPage_;
    // With kTries at 8 there are at most seven waits, the eighth failure ending the pull. With
    // random 0 the back-off's are 1, 2, 4, 8, 16, 32 and 60 s, 123 s in all.
    if (triesWithoutPage_ >= kTries) {
        stop(PullStop::Unreachable,
            "stopped: no page after " + std::to_string(triesWithoutPage_) + " tries (the last: " + reason
                + "); the pages already in are kept");
        return;
    }
    std::chrono::milliseconds delay{0};
    if (retryAfter) {
        // The server's own wait leaves backoff_ where it was.
        delay = *retryAfter;
    } else {
        delay = backoff_.next(random_());
    }
    // Set before wait(), since the waited handler ignores the signal without it.
    waiting_ = true;
    emit waiting(QString::fromStdString(HideToken(reason, settings_.token)), delay);
    clock_->wait(delay);
}

std::string SatnogsPull::writeRows()
{
    lastWriteMs_ = clock_->nowMs();
    if (rows_.empty())
        return {};
    std::string error;
    try {
        summary_.newReceptions += archive_.addPulledReceptions(settings_.server, rows_).newReceptions;
    } catch (const archive::ArchiveError& failure) {
        error = failure.what();
    }
    // Cleared after a failure too: stop() calls writeRows() again, and with rows left it would try
    // the same write twice.
    rows_.clear();
    return error;
}

void SatnogsPull::stop(PullStop kind, const std::string& reason)
{
    if (!running_)
        return;
    running_ = false;
    waiting_ = false;
    summary_.stop = kind;
    // A server may echo the token anywhere, even in the addresses it gives.
    summary_.reason = HideToken(reason, settings_.token);
    // What came in is kept, however the pull ended.
    if (const std::string error = writeRows(); !error.empty()) {
        // A failed last write outranks the reason given, even a complete pull, since rows were
        // lost.
        summary_.stop = PullStop::Archive;
        summary_.reason = "stopped: " + error;
    }
    // Only a complete pull moves the next one's start on: the server gives the newest rows first,
    // so a pull that stopped has a gap before what it got.
    if (summary_.stop == PullStop::None && newestMs_ && coversSinceLast_) {
        // The mark is recorded after the rows are written, so a failed write leaves it where it
        // was.
        try {
            archive_.recordPulled(settings_.server, settings_.noradId, *newestMs_);
        } catch (const archive::ArchiveError& error) {
            summary_.stop = PullStop::Archive;
            summary_.reason = std::string("stopped: ") + error.what();
        }
    }
    emit finished(summary_);
}

} // namespace orvex::share
