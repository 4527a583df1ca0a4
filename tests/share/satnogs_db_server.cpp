/*
 * Answers HTTP requests as a paged telemetry database would, from rows held in memory. The
 * constructor hands respond() to the underlying TelemetryServer, which calls it for a request;
 * setRows() prepares the rows and their times beforehand. A request passes the override, method
 * and token checks in that order, then its time range selects rows and its page or cursor picks a
 * slice of them. The two shapes differ in how a page is named and in the body sent.
 */
#include "tests/share/satnogs_db_server.h"

#include "share/satnogs_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <numeric>

namespace orvex::test {

SatnogsDbServer::SatnogsDbServer(Shape shape, int pageSize)
    : shape_(shape)
    , pageSize_(pageSize)
{
    server_.setResponder([this](const TelemetryServer::Request& request) { return respond(request); });
}

QJsonObject SatnogsDbServer::Row(
    const QString& frameHex, const QString& timestamp, const QString& observer, std::uint32_t noradId)
{
    return QJsonObject{{"sat_id", "XKQZ-1234-5678"}, {"norad_cat_id", static_cast<qint64>(noradId)},
        {"transmitter", QJsonValue::Null}, {"app_source", "sids"}, {"decoded", ""}, {"frame", frameHex},
        {"observer", observer}, {"timestamp", timestamp}, {"version", "1.0"}, {"observation_id", QJsonValue::Null},
        {"station_id", QJsonValue::Null}};
}

// Puts the newest first, as the paging expects; rows of equal time keep the order given. A time
// that cannot be parsed counts as 0. times_ is filled after the sort, so that times_[i] belongs to
// rows_[i].
void SatnogsDbServer::setRows(QList<QJsonObject> rows)
{
    const auto timeOf = [](const QJsonObject& row) {
        return share::ParseDbTimestamp(row.value("timestamp").toString().toStdString()).value_or(0);
    };
    std::stable_sort(
        rows.begin(), rows.end(), [&](const QJsonObject& a, const QJsonObject& b) { return timeOf(a) > timeOf(b); });
    rows_ = rows;
    times_.clear();
    for (const QJsonObject& row : rows_)
        times_.append(timeOf(row));
}

TelemetryServer::Answer SatnogsDbServer::respond(const TelemetryServer::Request& request)
{
    // An override comes before the method and token checks, so a test can replace any answer,
    // picked by the server's count of requests.
    if (const auto found = overrides_.find(static_cast<int>(server_.requests().size())); found != overrides_.end())
        return *found;
    const QByteArray authorization = request.headers.value("authorization");
    if (request.method != "GET")
        return Reply(405, "Method Not Allowed", R"({"detail":"Method not allowed."})");
    if (authorization != "Token " + token_) {
        // As a careless server might: the token sent, in the answer.
        return Reply(401, "Unauthorized", R"({"detail":"Invalid token: )" + authorization + R"("})");
    }
    const QUrl url = QUrl(QString::fromStdString(server_.url())).resolved(QUrl(QString::fromLatin1(request.path)));
    const QUrlQuery query(url);
    // A bound that is absent or cannot be parsed sets no limit. Both ends are inclusive.
    const auto bound = [&query](const char* name) {
        const QString text = query.queryItemValue(name, QUrl::FullyDecoded);
        return text.isEmpty() ? std::nullopt : share::ParseDbTimestamp(text.toStdString());
    };
    const std::optional<std::int64_t> start = bound("start");
    const std::optional<std::int64_t> end = bound("end");
    QList<qsizetype> selected;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if ((!start || times_[i] >= *start) && (!end || times_[i] <= *end))
            selected.append(i);
    }
    const QString pageKey = shape_ == Shape::PageNumbers ? "page" : "cursor";
    const QString given = query.queryItemValue(pageKey);
    // Both forms give an index into the selected rows. With three rows a page, page 3 starts at 6;
    // a cursor is the index in base64, so NQ== stands for 5. A page that is no number counts as 0,
    // which makes the index negative and gets the 404 below.
    const qsizetype first = given.isEmpty() ? 0
        : shape_ == Shape::PageNumbers      ? (given.toLongLong() - 1) * pageSize_
                                            : QByteArray::fromBase64(given.toLatin1()).toLongLong();
    // No rows selected is not an error on the first page: it gets a 200 with an empty list.
    if (first < 0 || (first > 0 && first >= selected.size()))
        return Reply(404, "Not Found", R"({"detail":"Invalid page."})");
    // Keeps the other query items, so the time range carries over to the next page.
    const auto pageAt = [&](qsizetype at) {
        QUrl page = url;
        QUrlQuery pageQuery(query);
        pageQuery.removeAllQueryItems(pageKey);
        pageQuery.addQueryItem(pageKey,
            shape_ == Shape::PageNumbers ? QString::number(at / pageSize_ + 1)
                                         : QString::fromLatin1(QByteArray::number(at).toBase64()));
        page.setQuery(pageQuery);
        return page.toString(QUrl::FullyEncoded);
    };
    QJsonArray results;
    for (qsizetype i = first; i < std::min(first + pageSize_, selected.size()); ++i)
        results.append(rows_[selected[i]]);
    const bool hasNext = first + pageSize_ < selected.size();
    const bool hasPrevious = first > 0;
    TelemetryServer::Answer answer = Reply(200, "OK");
    QByteArray link;
    if (hasNext)
        link += "<" + pageAt(first + pageSize_).toLatin1() + ">; rel=\"next\"";
    if (hasPrevious)
        link += QByteArray(link.isEmpty() ? "" : ", ") + "<" + pageAt(first - pageSize_).toLatin1() + ">; rel=\"prev\"";
    if (!link.isEmpty())
        answer.headers.append({"Link", link});
    // Here the body is a bare array and the Link header alone leads on; the cursor shape gives its
    // links in both places.
    if (shape_ == Shape::PageNumbers) {
        answer.body = QJsonDocument(results).toJson(QJsonDocument::Compact);
    } else {
        const QJsonObject page{{"next", hasNext ? QJsonValue(pageAt(first + pageSize_)) : QJsonValue::Null},
            {"previous", hasPrevious ? QJsonValue(pageAt(first - pageSize_)) : QJsonValue::Null}, {"results", results}};
        answer.body = QJsonDocument(page).toJson(QJsonDocument::Compact);
    }
    return answer;
}

} // namespace orvex::test
