#pragma once

#include "archive/archive.h"
#include "share/http_exchange.h"
#include "share/retry_backoff.h"
#include "share/share_clock.h"
#include "share/share_settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvex::share {

// What a pull needs: the server's telemetry address (the one sharing posts to), the satellite,
// the account's API token (share/satnogs_token.h) and the time range.
struct PullSettings
{
    std::string server{kDefaultServer};
    std::uint32_t noradId = 0;
    std::string token;
    // From (inclusive) and to (exclusive), ms since 1970 UTC. Without from, a pull goes on from two
    // days before the newest time of the last complete pull (kPullOverlapMs), or takes everything.
    std::optional<std::int64_t> fromMs;
    std::optional<std::int64_t> toMs;
};

// Stations upload late: a pull asks again for the two days before the newest time it had, and
// the identity rules make the overlap cost nothing.
inline constexpr std::int64_t kPullOverlapMs = 2LL * 24 * 3600 * 1000;

enum class PullStop {
    None, // every page is in
    Cancelled,
    Settings, // no token, no NORAD ID or a server address that is none
    TokenRefused, // 401 or 403
    Unreachable, // no answer, or 5xx, after the back-off
    ServerAnswer, // an answer that is no telemetry page (another 4xx, a redirect, no JSON)
    Archive, // the archive failed
};

struct PullSummary
{
    std::uint64_t pages = 0;
    std::uint64_t frames = 0; // the satellite's rows received
    std::uint64_t newReceptions = 0; // of those, the ones the archive did not hold
    std::uint64_t otherRows = 0; // another satellite's rows, or frames that are not the satellite's
    std::uint64_t malformedRows = 0;
    PullStop stop = PullStop::None;
    // Why it stopped, for the user ("stopped: the server answered 401 Unauthorized: ..."); empty
    // when every page came in. Never holds the token.
    std::string reason;
};

// "SatNOGS DB: N frames, K new".
std::string PullEndLine(const PullSummary& summary);
// What the end of a run says after its reason (PullSummary::reason), one line each: the rows
// skipped, then the end line.
std::vector<std::string> PullSummaryLines(const PullSummary& summary);
// 0 when every page came in, 2 for settings that cannot be used, 1 otherwise.
int PullExitStatus(const PullSummary& summary);

// Pulls the satellite's frames from the SatNOGS DB into the archive: GET the telemetry list for
// the NORAD ID (and range), one page at a time, following each page's next address until there is
// none, in either pagination shape (share/satnogs_rows.h). Rows go into the archive as they come,
// in writes of kRowsPerWrite or of kLongestUnwritten's worth, and whatever stops the pull writes
// what it had. 429 waits for its
// Retry-After (or the back-off) and goes on; a 5xx, a timeout or a network error asks again after
// 1 s, doubling up to 60 s, each shortened by up to a quarter at random, and gives up after
// kTries in a row; 401 and 403 stop it, the token refused. A next page on another server is not
// followed: the token goes to the server given only. Redirects are not followed either.
class SatnogsPull : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRequestTimeout{30000};
    // A Retry-After longer than this is waited this long.
    static constexpr std::chrono::milliseconds kLongestRetryAfter{600000};
    static constexpr int kTries = 8;
    static constexpr std::size_t kRowsPerWrite = 2000;
    // Rows received are written at least this often, however slowly the pages come: a kill loses
    // no more than this much of the pull.
    static constexpr std::chrono::milliseconds kLongestUnwritten{5000};
    // A page bigger than this is no telemetry page.
    static constexpr qsizetype kLongestPage = qsizetype{256} << 20;

    // Uses the archive, which must outlive the pull and belong to its thread, and the system's
    // clock unless one is given.
    explicit SatnogsPull(archive::Archive& archive, ShareClock* clock = nullptr, QObject* parent = nullptr);

    // Tests shorten the wait for an answer and fix the random part of the back-off (0 <= r < 1).
    void setRequestTimeout(std::chrono::milliseconds timeout);
    void setRandom(std::function<double()> random);

    // Starts the pull from the event loop (no signal comes before start returns). A pull in
    // progress is abandoned, without finished.
    void start(const PullSettings& settings);
    // Stops the pull: the request in flight is abandoned, the pages in are kept. Emits finished.
    void cancel();

    bool isRunning() const { return running_; }
    const PullSummary& summary() const { return summary_; }

signals:
    // After each page: the pages and the satellite's frames so far.
    void progress(std::uint64_t pages, std::uint64_t frames);
    // Nothing is asked for delay: why ("the server answered 503 Service Unavailable").
    void waiting(const QString& reason, std::chrono::milliseconds delay);
    void finished(const orvex::share::PullSummary& summary);

private:
    void begin(unsigned run);
    void request();
    void onAnswer(const HttpReply& reply);
    void onPage(const QByteArray& body, const QByteArray& link);
    void retry(const std::string& reason, std::optional<std::chrono::milliseconds> retryAfter);
    // Writes the rows received into the archive; returns the archive's error, or the empty text.
    std::string writeRows();
    void stop(PullStop kind, const std::string& reason);

    archive::Archive& archive_;
    ShareClock* clock_;
    HttpExchange exchange_;
    std::function<double()> random_;

    PullSettings settings_;
    QUrl server_;
    QUrl pageUrl_;
    bool running_ = false;
    bool waiting_ = false;
    unsigned run_ = 0;
    PullSummary summary_;
    std::vector<archive::PulledReception> rows_; // received, not written yet
    std::optional<std::int64_t> newestMs_; // of the satellite's rows received
    std::int64_t lastWriteMs_ = 0;
    // Whether the pull covers everything after the newest time of the last complete one, so that
    // the newest time may move on once it is complete.
    bool coversSinceLast_ = true;

    RetryBackoff backoff_;
    int triesWithoutPage_ = 0;
};

} // namespace orvex::share

Q_DECLARE_METATYPE(orvex::share::PullSummary)
