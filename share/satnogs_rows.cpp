/*
 * Turns what the telemetry server sends into typed pages and receptions. ReadTelemetryPage() takes
 * the body apart in either pagination shape and settles the next address, from the body or through
 * NextLink(); ReadTelemetryRow() then judges one row at a time with the helpers for hex, time,
 * observer and satellite. Nothing is kept between calls, and bad input comes back as an error
 * text, an empty optional or the row's verdict.
 */
#include "share/satnogs_rows.h"

#include "archive/archive_time.h"
#include "decode/capture_parser.h"
#include "decode/integer_text.h"
#include "decode/unescape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvex::share {

namespace {

std::optional<std::string> HexBytes(const QString& text)
{
    const QByteArray hex = text.toLatin1();
    // An odd count would leave half a byte at the end, and the loop below reads pairs.
    if (hex.isEmpty() || hex.size() % 2 != 0 || text.size() != hex.size())
        return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(hex.size() / 2));
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int high = DigitValue(hex[i], 16);
        const int low = DigitValue(hex[i + 1], 16);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The text 42 gives 4 * 16 + 2 = 66.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

// True for an empty text, so a caller that needs a digit checks for that itself.
bool AllDigits(std::string_view text)
{
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> NextLink(const QByteArray& linkHeader)
{
    // <URL>; rel="next", <URL>; rel="prev"
    const QString header = QString::fromLatin1(linkHeader);
    qsizetype at = 0;
    while (true) {
        const qsizetype open = header.indexOf('<', at);
        if (open < 0)
            return std::nullopt;
        const qsizetype close = header.indexOf('>', open);
        if (close < 0)
            return std::nullopt;
        // Links are told apart by their angle brackets, not by commas, which an address may hold
        // itself. Parameters run to the next '<', or to the end when there is none.
        const qsizetype end = header.indexOf('<', close);
        const QString params = header.mid(close + 1, end < 0 ? -1 : end - close - 1);
        for (QString param : params.split(';')) {
            param = param.trimmed();
            if (param.endsWith(',')) // the separator before the next link
                param.chop(1);
            const qsizetype equals = param.indexOf('=');
            if (equals < 0 || param.left(equals).trimmed().compare(QStringLiteral("rel"), Qt::CaseInsensitive) != 0)
                continue;
            // rel may name several relations, as in "prev next", so the value is split at spaces
            // and next is looked for among them.
            QString value = param.mid(equals + 1).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            if (value.split(' ', Qt::SkipEmptyParts).contains(QStringLiteral("next"), Qt::CaseInsensitive))
                return header.mid(open + 1, close - open - 1).trimmed();
        }
        if (end < 0)
            return std::nullopt;
        at = end;
    }
}

TelemetryPage ReadTelemetryPage(const QByteArray& body, const QByteArray& linkHeader, const QUrl& pageUrl)
{
    TelemetryPage page;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        page.error = "the answer is not JSON (" + error.errorString().toStdString() + " at byte "
            + std::to_string(error.offset) + ")";
        return page;
    }
    std::optional<QString> next = NextLink(linkHeader);
    if (document.isArray()) {
        for (const QJsonValue& row : document.array())
            page.rows.append(row);
    } else if (document.isObject() && document.object().value(QStringLiteral("results")).isArray()) {
        const QJsonObject object = document.object();
        for (const QJsonValue& row : object.value(QStringLiteral("results")).toArray())
            page.rows.append(row);
        // The body's next has the last word over the Link header: a text replaces it and an
        // explicit null ends the paging. A missing or empty next matches neither case and leaves
        // the header's.
        const QJsonValue cursor = object.value(QStringLiteral("next"));
        if (cursor.isString() && !cursor.toString().isEmpty())
            next = cursor.toString();
        else if (cursor.isNull())
            next.reset();
    } else {
        page.error = "the answer is neither a list of telemetry nor a page of results";
        return page;
    }
    // A relative next such as ?page=2 is completed from the address of this page.
    if (next)
        page.next = pageUrl.resolved(QUrl(*next));
    return page;
}

std::optional<std::int64_t> ParseDbTimestamp(std::string_view text)
{
    // 2026-12-13T09:41:26[.845000](Z|+00:00)
    if (text.ends_with("+00:00"))
        text.remove_suffix(6);
    else if (text.ends_with('Z'))
        text.remove_suffix(1);
    else
        return std::nullopt;
    if (text.size() < 19)
        return std::nullopt;
    // Digits fill the zeros from the left and those past the third are dropped, not rounded: .8
    // gives 800 and .845999 gives 845.
    std::string millis = "000";
    if (text.size() > 19) {
        const std::string_view fraction = text.substr(20);
        if (text[19] != '.' || fraction.empty() || fraction.size() > 9 || !AllDigits(fraction))
            return std::nullopt;
        for (std::size_t i = 0; i < 3 && i < fraction.size(); ++i)
            millis[i] = fraction[i];
    }
    return archive::ParseArchiveTime(std::string(text.substr(0, 19)) + "." + millis + "Z");
}

std::string CallSignOfObserver(std::string_view observer)
{
    // The last dash counts, so a call sign with a dash keeps its own: A-1-JN58 gives A-1. Without
    // a dash the whole text is taken.
    const std::size_t dash = observer.rfind('-');
    return std::string(dash == std::string_view::npos ? observer : observer.substr(0, dash));
}

bool IsSatelliteBytes(std::string_view frame)
{
    // The test reads the escaped bytes, as a capture holds them: escape the start of the frame.
    std::string escaped;
    AppendKissEscaped(frame.substr(0, 16), escaped);
    return IsSatelliteFrame(escaped);
}

TelemetryRow ReadTelemetryRow(const QJsonValue& value, std::uint32_t noradId)
{
    TelemetryRow row;
    if (!value.isObject())
        return row;
    const QJsonObject object = value.toObject();
    const QJsonValue norad = object.value(QStringLiteral("norad_cat_id"));
    // The number may come as a JSON number or as text. With neither, as when it is missing, the
    // row is not set aside here and the checks below decide.
    const bool otherNorad = norad.isDouble() ? norad.toDouble() != static_cast<double>(noradId)
                                             : norad.isString() && norad.toString() != QString::number(noradId);
    if (otherNorad) {
        row.verdict = RowVerdict::Other;
        return row;
    }
    const QJsonValue frame = object.value(QStringLiteral("frame"));
    const QJsonValue timestamp = object.value(QStringLiteral("timestamp"));
    const QJsonValue observer = object.value(QStringLiteral("observer"));
    if (!frame.isString() || !timestamp.isString() || !observer.isString())
        return row;
    std::optional<std::string> bytes = HexBytes(frame.toString());
    const std::optional<std::int64_t> time = ParseDbTimestamp(timestamp.toString().toStdString());
    if (!bytes || !time)
        return row;
    if (!IsSatelliteBytes(*bytes)) {
        row.verdict = RowVerdict::Other;
        return row;
    }
    // Filled in after every check has passed, so a row turned away carries no half-read reception.
    row.verdict = RowVerdict::Taken;
    row.reception.station = CallSignOfObserver(observer.toString().toStdString());
    row.reception.timeMs = *time;
    row.reception.bytes = std::move(*bytes);
    return row;
}

} // namespace orvex::share
