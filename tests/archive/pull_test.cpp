// Receptions pulled from a telemetry server into the archive, on both backends: they follow the
// identity rules as captures do, a reception already there is never added twice, they are never
// shared, the newest time pulled is kept per server and NORAD ID, and frames are read by the call
// sign that received them.
#include "archive/capture_scan.h"
#include "tests/archive/archive_fixture.h"
#include "tools/capture_generator/capture_generator.h"

#include <thread>
#include <vector>

namespace orvex::test {
namespace {

using archive::Archive;
using archive::PulledReception;

constexpr std::int64_t t0 = kPassStartMs;
constexpr std::int64_t kNorad = 99999;
const std::string kServer = "https://db.example/api/telemetry/";
const std::string kMessage = "Hello from ORVEX! 73";

// A station's receptions, as captures and as the server keeps them.
struct Heard
{
    std::string station;
    std::vector<std::pair<std::int64_t, std::string>> frames; // time, payload

    std::string capture() const
    {
        std::string bytes;
        for (const auto& [time, payload] : frames)
            bytes += Timed(time, payload);
        return bytes;
    }
    void appendPulled(std::vector<PulledReception>& out) const
    {
        for (const auto& [time, payload] : frames)
            out.push_back({station, time, SatelliteFrame(payload)});
    }
};

// The station QA1AAA, whose receptions come back from the server as it shared them, and two
// stations whose receptions overlap: one beacon all three heard, a message within 10 s of QA1AAA's
// that joins it, one 10 min later that does not, and beacons only the others heard.
const Heard kOwn{"QA1AAA", {{t0, TrxPayload(1000)}, {t0 + 20000, kMessage}, {t0 + 40000, ObcPayload(1040)}}};
const Heard kSecond{"QB2BBB",
    {{t0 - 1500, TrxPayload(1000)}, {t0 + 26000, kMessage}, {t0 + 600000, kMessage}, {t0 + 90000, TrxPayload(1090)}}};
const Heard kThird{"QC3CCC", {{t0 + 800, TrxPayload(1000)}, {t0 + 95000, ObcPayload(1095)}}};

class PullTest : public ArchiveTest
{
protected:
    std::vector<PulledReception> network() const
    {
        std::vector<PulledReception> rows;
        kSecond.appendPulled(rows);
        kOwn.appendPulled(rows);
        kThird.appendPulled(rows);
        // The server answers newest first.
        std::stable_sort(rows.begin(), rows.end(),
            [](const PulledReception& a, const PulledReception& b) { return a.timeMs > b.timeMs; });
        return rows;
    }
};

TEST_P(PullTest, PulledReceptionsMergeAsTheSameCapturesWouldAndComeInOnce)
{
    importAs("own.kss", kOwn.station, kOwn.capture());
    const archive::PullOutcome first = archive().addPulledReceptions(kServer, network());
    EXPECT_EQ(first.newReceptions, 6u); // the 3 of QA1AAA's were there
    EXPECT_EQ(first.newFrames, 3u); // the later message and the two beacons only others heard
    EXPECT_EQ(archive().counts().receptions, 9u);

    ArchiveLocation captures(GetParam());
    Archive expected(captures.location());
    for (const Heard* heard : {&kOwn, &kSecond, &kThird})
        expected.importCapture(captures.dir().write(heard->station + ".kss", heard->capture()), heard->station);
    EXPECT_EQ(Dump(archive()), Dump(expected));
    EXPECT_EQ(Dump(archive()),
        "2026-12-13T09:41:40.593Z|trx|QA1AAA QB2BBB QC3CCC|1000,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
        "2026-12-13T09:42:02.093Z|message|QA1AAA QB2BBB|Hello from ORVEX! 73\n"
        "2026-12-13T09:42:22.093Z|obc|QA1AAA|OBC,42,1040,3950,1500,-900,1100,300,-1400,600,190,1,3,0,777,C7DC\n"
        "2026-12-13T09:43:12.093Z|trx|QB2BBB|1090,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
        "2026-12-13T09:43:17.093Z|obc|QC3CCC|OBC,42,1095,3950,1500,-900,1100,300,-1400,600,190,1,3,0,777,C7DC\n"
        "2026-12-13T09:51:42.093Z|message|QB2BBB|Hello from ORVEX! 73\n");

    SCOPED_TRACE("a second pull, and the capture imported again under another name");
    const archive::PullOutcome second = archive().addPulledReceptions(kServer, network());
    EXPECT_EQ(second.newFrames, 0u);
    EXPECT_EQ(second.newReceptions, 0u);
    EXPECT_EQ(importAs("copy.kss", kOwn.station, kOwn.capture()).newReceptions, 0u);
    EXPECT_EQ(archive().counts().receptions, 9u);
}

TEST_P(PullTest, APulledReceptionKeepsItsStationTimeAndServerWithoutAPassword)
{
    archive().addPulledReceptions("https://me:s3cret@db.example/api/telemetry/", network());
    archive().recordPulled("https://me:s3cret@db.example/api/telemetry/", kNorad, t0 + 600000);
    std::vector<archive::Reception> receptions;
    archive().forEachFrame({}, [&](const archive::ArchivedFrame& frame) {
        receptions = archive().receptions(frame.id);
        return false;
    });
    ASSERT_EQ(receptions.size(), 3u);
    EXPECT_EQ(receptions[0].station, "QB2BBB");
    EXPECT_EQ(receptions[0].timeMs, t0 - 1500);
    EXPECT_TRUE(receptions[0].pulled);
    EXPECT_FALSE(receptions[0].live);
    EXPECT_EQ(receptions[0].sourcePath, "https://me@db.example/api/telemetry/");
    EXPECT_EQ(receptions[0].sourceOffset, std::nullopt);
    EXPECT_EQ(archive().newestPulled("https://me:other@db.example/api/telemetry/", kNorad), t0 + 600000);
}

// The station's own reception without a time is kept as a capture keeps it: a beacon's joins
// the pulled one, a message's stays a frame of its own, as importing the pulled ones as a capture
// would give.
TEST_P(PullTest, AnUntimedOwnReceptionMeetsThePulledOneAsACaptureWould)
{
    const std::string untimed = Untimed(TrxPayload(1000)) + Untimed(kMessage);
    importAs("untimed.kss", kOwn.station, untimed);
    std::vector<PulledReception> rows;
    kOwn.appendPulled(rows);
    archive().addPulledReceptions(kServer, rows);

    ArchiveLocation captures(GetParam());
    Archive expected(captures.location());
    expected.importCapture(captures.dir().write("untimed.kss", untimed), kOwn.station);
    expected.importCapture(captures.dir().write("timed.kss", kOwn.capture()), kOwn.station);
    EXPECT_EQ(Dump(archive()), Dump(expected));
    EXPECT_EQ(archive().counts().receptions, 5u);
}

TEST_P(PullTest, PulledReceptionsAreNeverSharedEvenUnderTheStationsOwnCallSign)
{
    // QA1AAA's capture holds its first frame only; the server has all three, and the others'.
    importAs("own.kss", kOwn.station, Timed(kOwn.frames[0].first, kOwn.frames[0].second));
    archive().addPulledReceptions(kServer, network());
    for (const std::string station : {"QA1AAA", "QB2BBB"}) {
        SCOPED_TRACE(station);
        const archive::ShareKey key{kServer, kNorad, station};
        const auto pending = archive().pendingShares(key, std::nullopt, 100);
        EXPECT_EQ(pending.size(), station == "QA1AAA" ? 1u : 0u);
        EXPECT_EQ(archive().shareCounts(key).pending, pending.size());
        EXPECT_EQ(archive().shareCounts(key).untimed, 0u);
    }
    // Nor can an attempt or an answer be recorded for one.
    const archive::ShareKey own{kServer, kNorad, "QA1AAA"};
    std::vector<archive::Reception> pulled;
    archive().forEachFrame({}, [&](const archive::ArchivedFrame& frame) {
        for (const archive::Reception& reception : archive().receptions(frame.id)) {
            if (reception.pulled)
                pulled.push_back(reception);
        }
        return true;
    });
    ASSERT_EQ(pulled.size(), 8u);
    for (const archive::Reception& reception : pulled) {
        const archive::ShareKey key{kServer, kNorad, reception.station};
        EXPECT_FALSE(archive().recordShareAttempt(key, reception.id, 1000, 0));
        archive().recordShareAnswer(key, reception.id, {archive::ShareState::Sent, std::nullopt, 1000, ""});
        EXPECT_EQ(archive().shareRecord(key, reception.id), std::nullopt);
    }
    EXPECT_EQ(archive().pendingShares(own, std::nullopt, 100).size(), 1u);
}

TEST_P(PullTest, TheNewestTimePulledIsKeptPerServerAndNoradIdAndNeverGoesBack)
{
    EXPECT_EQ(archive().newestPulled(kServer, kNorad), std::nullopt);
    archive().addPulledReceptions(kServer, network());
    EXPECT_EQ(archive().newestPulled(kServer, kNorad), std::nullopt);
    archive().recordPulled(kServer, kNorad, t0);
    archive().recordPulled(kServer, kNorad, t0 - 5000);
    archive().recordPulled(kServer, 12345, t0 + 7);
    archive().recordPulled("https://other.example/", kNorad, t0 + 9);
    EXPECT_EQ(archive().newestPulled(kServer, kNorad), t0);
    EXPECT_EQ(archive().newestPulled(kServer, 12345), t0 + 7);
    EXPECT_EQ(archive().newestPulled("https://other.example/", kNorad), t0 + 9);
    EXPECT_EQ(Archive(place().location()).newestPulled(kServer, kNorad), t0);
}

TEST_P(PullTest, FramesAreReadByTheCallSignThatReceivedThem)
{
    importAs("untimed.kss", "QA1AAA", Untimed("untimed message"));
    archive().addPulledReceptions(kServer, network());
    const auto payloads = [this](archive::FrameQuery query) {
        std::string found;
        archive().forEachFrame(query, [&found](const archive::ArchivedFrame& frame) {
            found += std::string(frame.bytes.substr(16, 12)) + ";";
            return true;
        });
        EXPECT_EQ(archive().frameCount(query), static_cast<std::uint64_t>(std::count(found.begin(), found.end(), ';')));
        return found;
    };
    EXPECT_EQ(payloads({std::nullopt, std::nullopt, std::nullopt, "QA1AAA"}),
        "1000,4210000;Hello from O;OBC,42,1040,;untimed mess;");
    EXPECT_EQ(payloads({FrameKind::Trx, std::nullopt, std::nullopt, "QB2BBB"}), "1000,4210000;1090,4210000;");
    EXPECT_EQ(payloads({std::nullopt, t0 + 1, std::nullopt, "QB2BBB"}), "Hello from O;1090,4210000;Hello from O;");
    EXPECT_EQ(payloads({FrameKind::Message, std::nullopt, t0 + 300000, "QB2BBB"}), "Hello from O;");
    EXPECT_EQ(payloads({FrameKind::Message, std::nullopt, std::nullopt, "QA1AAA"}), "Hello from O;untimed mess;");
    EXPECT_EQ(payloads({std::nullopt, std::nullopt, std::nullopt, "QC3"}), "");
    EXPECT_EQ(payloads({std::nullopt, std::nullopt, std::nullopt, ""}), "");
}

// The timed satellite frames of a generated capture, as a server would hand them back for station.
std::vector<PulledReception> GeneratedRows(
    const TempDir& dir, std::uint32_t seed, std::int64_t clockOffsetMs, const std::string& station)
{
    kiss::GeneratorOptions options;
    options.seed = seed;
    options.passes = 1;
    options.minimumBytes = 200'000;
    options.clockOffsetMs = clockOffsetMs;
    const std::string path = dir.write(station + ".kss", kiss::GenerateCapture(options));
    std::vector<PulledReception> rows;
    archive::ScanCapture(path, 0, [&](const archive::ScannedFrame& frame) {
        if (frame.timeMs != archive::kScanNoTime)
            rows.push_back({station, frame.timeMs, std::string(frame.bytes)});
    });
    return rows;
}

// Pages of 25 rows, as the server gives them, each added as it comes.
void PullInPages(Archive& archive, const std::vector<PulledReception>& rows)
{
    for (std::size_t start = 0; start < rows.size(); start += 25) {
        const auto end = rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), start + 25));
        archive.addPulledReceptions(kServer, {rows.begin() + static_cast<std::ptrdiff_t>(start), end});
    }
}

TEST_P(PullTest, TwoPullsAtOnceGiveWhatOneAfterTheOtherGives)
{
    // Both pulls overlap in QB2BBB's receptions, which heard the same passes as QA1AAA.
    std::vector<PulledReception> one = GeneratedRows(place().dir(), 1, 0, "QA1AAA");
    const std::vector<PulledReception> shared = GeneratedRows(place().dir(), 1, 1500, "QB2BBB");
    std::vector<PulledReception> two = GeneratedRows(place().dir(), 2, 700, "QC3CCC");
    one.insert(one.end(), shared.begin(), shared.end());
    two.insert(two.begin(), shared.begin(), shared.end());
    ASSERT_GT(one.size(), 1000u);
    const std::string location = place().location();
    std::string errors;
    const auto pull = [&](const std::vector<PulledReception>& rows) {
        try {
            Archive archive(location);
            PullInPages(archive, rows);
        } catch (const std::exception& error) {
            errors += error.what();
        }
    };
    std::thread first(pull, std::cref(one));
    std::thread second(pull, std::cref(two));
    first.join();
    second.join();
    EXPECT_EQ(errors, "");

    ArchiveLocation sequential(GetParam());
    Archive alone(sequential.location());
    PullInPages(alone, one);
    PullInPages(alone, two);
    EXPECT_EQ(Dump(archive()), Dump(alone));
    EXPECT_EQ(archive().counts().receptions, alone.counts().receptions);
    EXPECT_EQ(archive().counts().receptions, one.size() + two.size() - shared.size());
}

INSTANTIATE_TEST_SUITE_P(
    Backends, PullTest, testing::Values(ArchiveBackendKind::Sqlite, ArchiveBackendKind::Postgres), BackendName);

} // namespace
} // namespace orvex::test
