// The SatNOGS DB's telemetry rows and pages as the pull reads them: times, observers, frames,
// the two page shapes and the Link header.
#include "share/satnogs_rows.h"

#include "tools/kiss_builder/kiss_builder.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace orvex::share {
namespace {

// The result is UTC epoch milliseconds, or nullopt for a text that is refused. Fraction digits
// count by place, so ".8" is 800 ms, and digits past the third are dropped. The zone must be given
// and be zero, as "Z" or "+00:00"; a missing zone, "+02:00", a point with no digits, a space
// instead of "T" and 30 February are all refused.
TEST(SatnogsRows, TimestampsWithAndWithoutAFraction)
{
    const std::int64_t second = 1797154886000; // 2026-12-13T09:41:26Z
    const struct
    {
        const char* text;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"2026-12-13T09:41:26.845000Z", second + 845},
        {"2026-12-13T09:41:26Z", second},
        {"2026-12-13T09:41:26.8Z", second + 800},
        {"2026-12-13T09:41:26.845999Z", second + 845}, // cut, not rounded
        {"2026-12-13T09:41:26.845+00:00", second + 845},
        {"2026-12-13T09:41:26", std::nullopt},
        {"2026-12-13T09:41:26.Z", std::nullopt},
        {"2026-12-13T09:41:26.84x000Z", std::nullopt},
        {"2026-12-13T09:41:26+02:00", std::nullopt},
        {"2026-02-30T09:41:26Z", std::nullopt},
        {"2026-12-13 09:41:26Z", std::nullopt},
        {"", std::nullopt},
    };
    // EXPECT rather than ASSERT, so one wrong case does not hide those after it; the streamed text
    // tells which one failed.
    for (const auto& test : cases)
        EXPECT_EQ(ParseDbTimestamp(test.text), test.ms) << test.text;
}

// The cut is at the last hyphen, not the first: "QA1AAA-1-GG66" keeps its "-1". Without a hyphen
// the whole text stays, and with nothing before it the call sign is empty.
TEST(SatnogsRows, TheCallSignIsTheObserverWithoutItsLastPart)
{
    EXPECT_EQ(CallSignOfObserver("QA1AAA-GG66rl"), "QA1AAA");
    EXPECT_EQ(CallSignOfObserver("QA1AAA-1-GG66"), "QA1AAA-1");
    EXPECT_EQ(CallSignOfObserver("QA1AAA"), "QA1AAA");
    EXPECT_EQ(CallSignOfObserver("-GG66"), "");
}

TEST(SatnogsRows, TheNextLinkIsFoundAmongOthers)
{
    EXPECT_EQ(
        NextLink(R"(<https://db.example/api/telemetry/?page=3>; rel="next", <https://db.example/?page=1>; rel="prev")"),
        std::optional<QString>("https://db.example/api/telemetry/?page=3"));
    // The comma in "?a=1,2" belongs to the address, so splitting the header at every comma would
    // break this link. The rel value also counts without quotes.
    EXPECT_EQ(NextLink(R"(<https://db.example/?page=1>; rel="prev", <https://db.example/?a=1,2&page=3>; rel=next)"),
        std::optional<QString>("https://db.example/?a=1,2&page=3"));
    EXPECT_EQ(NextLink(R"(<https://db.example/?page=1>; rel="prev")"), std::nullopt);
    EXPECT_EQ(NextLink(""), std::nullopt);
}

TEST(SatnogsRows, BothPageShapes)
{
    // The address the page was asked from, against which a relative next link is resolved.
    const QUrl at("https://db.example/api/telemetry/?satellite=99999");
    // The link is only a query, so it replaces the query of the address and keeps host and path.
    // The 7 still counts as a row here; ReadTelemetryRow is what judges it malformed.
    const TelemetryPage bare
        = ReadTelemetryPage("[{\"frame\": \"00\"}, 7]", "<?satellite=99999&page=2>; rel=\"next\"", at);
    EXPECT_EQ(bare.error, "");
    EXPECT_EQ(bare.rows.size(), 2);
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(bare.next);
    EXPECT_EQ(bare.next->toString(), "https://db.example/api/telemetry/?satellite=99999&page=2");

    const TelemetryPage cursor = ReadTelemetryPage(
        R"({"next": "https://db.example/api/telemetry/?cursor=abc", "previous": null, "results": [{}]})", {}, at);
    EXPECT_EQ(cursor.rows.size(), 1);
    ASSERT_TRUE(cursor.next);
    EXPECT_EQ(cursor.next->toString(), "https://db.example/api/telemetry/?cursor=abc");
    // The body's null says the last page, whatever the header says.
    const TelemetryPage last
        = ReadTelemetryPage(R"({"next": null, "results": []})", "<https://db.example/?cursor=x>; rel=\"next\"", at);
    EXPECT_EQ(last.next, std::nullopt);
    EXPECT_EQ(last.error, "");

    EXPECT_NE(ReadTelemetryPage("{\"detail\": \"x\"}", {}, at).error, "");
    EXPECT_NE(ReadTelemetryPage("<html>", {}, at).error, "");
}

// The defaults make a valid row, so a case changes only the field it is about. The id is a JSON
// value to allow both 99999 and "99999".
QJsonValue Row(const QString& frame, const QString& time = "2026-12-13T09:41:26Z", const QJsonValue& norad = 99999)
{
    return QJsonObject{{"frame", frame}, {"timestamp", time}, {"observer", "QB2BBB-GG66"}, {"norad_cat_id", norad}};
}

// Other is a readable row of another satellite or sender; Malformed is one that cannot be read. A
// missing satellite id is no reason to refuse a row, but a missing observer is.
TEST(SatnogsRows, EachRowIsTakenSkippedOrMalformed)
{
    // Both frames carry the same payload, so only the sender's call sign can make their verdicts
    // differ.
    const QByteArray satellite = QByteArray::fromStdString(kiss::UiFrame("CQ", kiss::kSatelliteCall, "1,2,3")).toHex();
    const QByteArray other = QByteArray::fromStdString(kiss::UiFrame("CQ", "QZ9ZZZ", "1,2,3")).toHex();
    const struct
    {
        const char* name;
        QJsonValue row;
        RowVerdict verdict;
    } cases[] = {
        {"lower-case hex", Row(satellite), RowVerdict::Taken},
        {"upper-case hex", Row(satellite.toUpper()), RowVerdict::Taken},
        {"norad as text", Row(satellite, "2026-12-13T09:41:26Z", "99999"), RowVerdict::Taken},
        {"no norad",
            QJsonObject{{"frame", QString(satellite)}, {"timestamp", "2026-12-13T09:41:26Z"}, {"observer", "Q-1"}},
            RowVerdict::Taken},
        {"another satellite", Row(satellite, "2026-12-13T09:41:26Z", 11111), RowVerdict::Other},
        {"another sender", Row(other), RowVerdict::Other},
        {"odd hex", Row(satellite.chopped(1)), RowVerdict::Malformed},
        {"not hex", Row("zz" + satellite), RowVerdict::Malformed},
        {"empty frame", Row(""), RowVerdict::Malformed},
        {"bad time", Row(satellite, "yesterday"), RowVerdict::Malformed},
        {"no observer", QJsonObject{{"frame", QString(satellite)}, {"timestamp", "2026-12-13T09:41:26Z"}},
            RowVerdict::Malformed},
        {"not an object", QJsonValue(7), RowVerdict::Malformed},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ReadTelemetryRow(test.row, 99999).verdict, test.verdict) << test.name;
    const TelemetryRow taken = ReadTelemetryRow(Row(satellite.toUpper(), "2026-12-13T09:41:26.845000Z"), 99999);
    EXPECT_EQ(taken.reception.station, "QB2BBB");
    EXPECT_EQ(taken.reception.timeMs, 1797154886845);
    // The reception holds the decoded bytes; toHex() writes lower case, so the upper-case input
    // compares equal to the original.
    EXPECT_EQ(QByteArray::fromStdString(taken.reception.bytes).toHex(), satellite);
}

} // namespace
} // namespace orvex::share
