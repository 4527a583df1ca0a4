// The identity rules of the archive, one table of cases run against both backends: which
// receptions become one frame, the frame's time and stations, and what importing again adds.
#include "tests/archive/archive_fixture.h"

#include "tools/kiss_builder/kiss_builder.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace orvex::test {
namespace {

using archive::ImportResult;

// The dumps below print t0 as 2026-12-13T09:41:42.093Z, so a frame at t0 + 20000 is expected there
// at 09:42:02.093Z.
constexpr std::int64_t t0 = kPassStartMs;
constexpr std::int64_t kMinute = 60000;

// One step of a case: the capture to import, and the two counts that this import alone must
// report, not running totals.
struct Import
{
    // Using a name twice in a case imports that path again: with the same bytes for a repeated
    // import, with more bytes for a capture that has grown.
    std::string file;
    // May be empty: the reception still counts, but the frame gains no station from it.
    std::string station;
    std::string bytes;
    // "N satellite frames, K new"
    std::uint64_t frames;
    // Counts the frames this import made, even those it joined into one afterwards. Messages at 0,
    // 20 and 10 s in one capture give 2 here, though one frame is left.
    std::uint64_t newFrames;
};

// The imports run in the order given, and the order is part of the case: the first two cases
// import the same two captures in opposite order and must end with the same dump.
struct IdentityCase
{
    std::string name;
    std::vector<Import> imports;
    // The whole archive after the last import, one line a frame: time, kind, stations, text. Timed
    // frames come first, by time; a frame without a time prints "-" and follows them.
    std::string dump;
    // The receptions kept in total, which is not the sum of the frames read: the untimed case
    // reads 4 + 3 + 3 frames but keeps 7, because the copy's three are known already.
    std::uint64_t receptions;
};

const std::string kMessage = "Hello from ORVEX! 73";

// The number in each beacon moves with the seconds of the pass (1000, 1020, 1060), so the two trx
// beacons differ and stay two frames. The start shifts the times alone: two passes made with
// different starts hold the same four payloads, as two stations with unequal clocks would record
// them.
std::string PassAt(std::int64_t start)
{
    return Timed(start, TrxPayload(1000)) + Timed(start + 20000, ObcPayload(1020))
        + Timed(start + 40000, kMessage) + Timed(start + 60000, TrxPayload(1060));
}

// A beacon and a message, heard by one more station offset ms later.
std::string StationPass(std::int64_t offset)
{
    return Timed(t0 + offset, TrxPayload(5)) + Timed(t0 + 20000 + offset, kMessage);
}

const std::string kGrowingFirst = Timed(t0, TrxPayload(1)) + kiss::RawTimeRecord(t0 + 5000);
const std::string kGrowingFull = kGrowingFirst + kiss::FrameRecord(SatelliteFrame(ObcPayload(6))) + Timed(t0 + 9000, kMessage);
// Text-form times: to the millisecond, to the second, and one naming no real day.
const std::string kTextTimed = kiss::TextTimeRecord("2026-12-13 09:41:42.093 UTC") + Untimed(kMessage)
    + kiss::TextTimeRecord("2026-12-13 09:46:42 UTC") + Untimed(kMessage)
    + kiss::TextTimeRecord("2026-02-30 09:41:42.093 UTC") + Untimed("no such day");
const std::string kUntimedCapture = Untimed(TrxPayload(1000)) + Untimed(kMessage) + Untimed("second message");

std::vector<IdentityCase> Cases()
{
    return {
        {"two_stations_with_clock_offsets",
            {{"a.kss", "QA1AAA", PassAt(t0), 4, 4}, {"b.kss", "QB2BBB", PassAt(t0 + 2500), 4, 0}},
            "2026-12-13T09:41:42.093Z|trx|QA1AAA QB2BBB|1000,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
            "2026-12-13T09:42:02.093Z|obc|QA1AAA QB2BBB|OBC,42,1020,3950,1500,-900,1100,300,-1400,600,190,1,3,0,777,C7DC\n"
            "2026-12-13T09:42:22.093Z|message|QA1AAA QB2BBB|Hello from ORVEX! 73\n"
            "2026-12-13T09:42:42.093Z|trx|QA1AAA QB2BBB|1060,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n",
            8},
        {"the_later_station_first_keeps_the_earliest_time",
            {{"b.kss", "QB2BBB", PassAt(t0 + 2500), 4, 4}, {"a.kss", "QA1AAA", PassAt(t0), 4, 0}},
            "2026-12-13T09:41:42.093Z|trx|QA1AAA QB2BBB|1000,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
            "2026-12-13T09:42:02.093Z|obc|QA1AAA QB2BBB|OBC,42,1020,3950,1500,-900,1100,300,-1400,600,190,1,3,0,777,C7DC\n"
            "2026-12-13T09:42:22.093Z|message|QA1AAA QB2BBB|Hello from ORVEX! 73\n"
            "2026-12-13T09:42:42.093Z|trx|QA1AAA QB2BBB|1060,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n",
            8},
        {"a_wrong_clock_joins_beacons_but_not_messages",
            {{"a.kss", "QA1AAA", PassAt(t0), 4, 4}, {"b.kss", "QB2BBB", PassAt(t0 + 3600000), 4, 1}},
            "2026-12-13T09:41:42.093Z|trx|QA1AAA QB2BBB|1000,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
            "2026-12-13T09:42:02.093Z|obc|QA1AAA QB2BBB|OBC,42,1020,3950,1500,-900,1100,300,-1400,600,190,1,3,0,777,C7DC\n"
            "2026-12-13T09:42:22.093Z|message|QA1AAA|Hello from ORVEX! 73\n"
            "2026-12-13T09:42:42.093Z|trx|QA1AAA QB2BBB|1060,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
            "2026-12-13T10:42:22.093Z|message|QB2BBB|Hello from ORVEX! 73\n",
            8},
        {"a_message_repeated_5_min_later_is_another_frame",
            {{"a.kss", "QA1AAA", Timed(t0, kMessage) + Timed(t0 + 10000, kMessage) + Timed(t0 + 5 * kMinute, kMessage), 3,
                2}},
            "2026-12-13T09:41:42.093Z|message|QA1AAA|Hello from ORVEX! 73\n"
            "2026-12-13T09:46:42.093Z|message|QA1AAA|Hello from ORVEX! 73\n",
            3},
        {"a_reception_between_two_frames_joins_them",
            {{"a.kss", "QA1AAA", Timed(t0, kMessage) + Timed(t0 + 20000, kMessage), 2, 2},
                {"b.kss", "QB2BBB", Timed(t0 + 10000, kMessage), 1, 0}},
            "2026-12-13T09:41:42.093Z|message|QA1AAA QB2BBB|Hello from ORVEX! 73\n", 3},
        // Within one capture, so within one batch: the two frames are the batch's own. Both count as
        // made, as when the receptions come one by one.
        {"a_reception_between_two_frames_of_one_capture_joins_them",
            {{"a.kss", "QA1AAA", Timed(t0, kMessage) + Timed(t0 + 20000, kMessage) + Timed(t0 + 10000, kMessage), 3, 2},
                {"b.kss", "QB2BBB", Timed(t0 + 25000, kMessage), 1, 0}},
            "2026-12-13T09:41:42.093Z|message|QA1AAA QB2BBB|Hello from ORVEX! 73\n", 4},
        {"untimed_beacons_join_and_untimed_messages_stay_once_per_capture",
            {{"a.kss", "QA1AAA", PassAt(t0), 4, 4}, {"untimed.kss", "QB2BBB", kUntimedCapture, 3, 2},
                {"copy-of-untimed.kss", "QB2BBB", kUntimedCapture, 3, 0}},
            "2026-12-13T09:41:42.093Z|trx|QA1AAA QB2BBB|1000,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
            "2026-12-13T09:42:02.093Z|obc|QA1AAA|OBC,42,1020,3950,1500,-900,1100,300,-1400,600,190,1,3,0,777,C7DC\n"
            "2026-12-13T09:42:22.093Z|message|QA1AAA|Hello from ORVEX! 73\n"
            "2026-12-13T09:42:42.093Z|trx|QA1AAA|1060,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
            "-|message|QB2BBB|Hello from ORVEX! 73\n"
            "-|message|QB2BBB|second message\n",
            7},
        {"an_untimed_message_in_other_capture_content_is_kept_again",
            {{"one.kss", "", Untimed(kMessage), 1, 1}, {"two.kss", "", Untimed("x") + Untimed(kMessage), 2, 2}},
            "-|message||Hello from ORVEX! 73\n-|message||x\n-|message||Hello from ORVEX! 73\n", 3},
        {"a_copy_under_another_name_adds_nothing",
            {{"a.kss", "QA1AAA", PassAt(t0), 4, 4}, {"a.kss", "QA1AAA", PassAt(t0), 4, 0},
                {"copy.kss", "QA1AAA", PassAt(t0), 4, 0}},
            "2026-12-13T09:41:42.093Z|trx|QA1AAA|1000,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
            "2026-12-13T09:42:02.093Z|obc|QA1AAA|OBC,42,1020,3950,1500,-900,1100,300,-1400,600,190,1,3,0,777,C7DC\n"
            "2026-12-13T09:42:22.093Z|message|QA1AAA|Hello from ORVEX! 73\n"
            "2026-12-13T09:42:42.093Z|trx|QA1AAA|1060,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n",
            4},
        {"a_grown_capture_adds_its_new_records_with_the_time_written_before",
            {{"live.kss", "QA1AAA", kGrowingFirst, 1, 1}, {"live.kss", "QA1AAA", kGrowingFull, 3, 2},
                {"live.kss", "QA1AAA", kGrowingFull, 3, 0}, {"first-part.kss", "QA1AAA", kGrowingFirst, 1, 0}},
            "2026-12-13T09:41:42.093Z|trx|QA1AAA|1,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
            "2026-12-13T09:41:47.093Z|obc|QA1AAA|OBC,42,6,3950,1500,-900,1100,300,-1400,600,190,1,3,0,777,C7DC\n"
            "2026-12-13T09:41:51.093Z|message|QA1AAA|Hello from ORVEX! 73\n",
            3},
        {"text_form_times_are_reception_times",
            {{"text.kss", "QA1AAA", kTextTimed, 3, 3}, {"b.kss", "QB2BBB", Timed(t0 + 2000, kMessage), 1, 0}},
            "2026-12-13T09:41:42.093Z|message|QA1AAA QB2BBB|Hello from ORVEX! 73\n"
            "2026-12-13T09:46:42.000Z|message|QA1AAA|Hello from ORVEX! 73\n"
            "-|message|QA1AAA|no such day\n",
            4},
        {"stations_are_sorted_and_an_empty_call_sign_adds_none",
            {{"c.kss", "QC3CCC", Timed(t0, TrxPayload(5)), 1, 1}, {"none.kss", "", Timed(t0 + 1, TrxPayload(5)), 1, 0},
                {"a.kss", "QA1AAA", Timed(t0 + 2, TrxPayload(5)), 1, 0}},
            "2026-12-13T09:41:42.093Z|trx|QA1AAA QC3CCC|5,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n", 3},
        // Byte order, as the C locale sorts: capitals before small letters.
        {"more_stations_are_sorted_by_their_bytes",
            {{"c.kss", "QC3CCC", StationPass(0), 2, 2}, {"d.kss", "qd4ddd", StationPass(1), 2, 0},
                {"a.kss", "QA1AAA", StationPass(2), 2, 0}, {"b.kss", "QB2BBB", StationPass(3), 2, 0}},
            "2026-12-13T09:41:42.093Z|trx|QA1AAA QB2BBB QC3CCC qd4ddd|5,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
            "2026-12-13T09:42:02.093Z|message|QA1AAA QB2BBB QC3CCC qd4ddd|Hello from ORVEX! 73\n",
            8},
        {"a_call_sign_is_kept_byte_for_byte",
            {{"e.kss", "QE5\\E\tE", StationPass(0), 2, 2}, {"a.kss", "QA1AAA", StationPass(1), 2, 0}},
            "2026-12-13T09:41:42.093Z|trx|QA1AAA QE5\\E\tE|5,4210000,17,2100,2400,2900,5,QB2ABC,100,90,80,70\n"
            "2026-12-13T09:42:02.093Z|message|QA1AAA QE5\\E\tE|Hello from ORVEX! 73\n",
            4},
    };
}

// Gives these tests a suite of their own, which the instantiation at the end runs once for each
// backend.
class IdentityTest : public ArchiveTest
{
};

TEST_P(IdentityTest, FollowsTheRules)
{
    for (const IdentityCase& test : Cases()) {
        SCOPED_TRACE(test.name);
        place_.reset();
        archive_.reset();
        // Each case needs an empty archive: the dump and the reception count are totals, so frames
        // left by the case before would fail this one.
        place_ = std::make_unique<ArchiveLocation>(GetParam());
        archive_ = std::make_unique<archive::Archive>(place_->location());
        for (const Import& import : test.imports) {
            SCOPED_TRACE(import.file);
            const ImportResult result = importAs(import.file, import.station, import.bytes);
            // These checks do not stop the test on failure, so one broken rule still lets the
            // other cases run; the two traces name the case and the capture.
            EXPECT_EQ(result.satelliteFrames, import.frames);
            EXPECT_EQ(result.newFrames, import.newFrames);
        }
        // Compared only after the last import, because a later one may change earlier frames: it
        // can add a station, move the time back or join two frames.
        EXPECT_EQ(Dump(archive()), test.dump);
        EXPECT_EQ(archive().counts().receptions, test.receptions);
    }
}

TEST_P(IdentityTest, ReceptionsKeepTheirStationTimeAndSource)
{
    importAs("a.kss", "QA1AAA", PassAt(t0));
    importAs("b.kss", "QB2BBB", PassAt(t0 + 2500));
    std::int64_t first = 0;
    // Frames come in order of time, and returning false stops after the first, so this is the id
    // of the beacon at t0 that both stations heard.
    archive().forEachFrame({}, [&first](const archive::ArchivedFrame& frame) {
        first = frame.id;
        return false;
    });
    const std::vector<archive::Reception> receptions = archive().receptions(first);
    // Must stop the test when it fails, since the lines below index both elements.
    ASSERT_EQ(receptions.size(), 2u);
    EXPECT_EQ(receptions[0].station, "QA1AAA");
    EXPECT_EQ(receptions[0].timeMs, t0);
    EXPECT_EQ(receptions[0].sourcePath, place().dir().file("a.kss"));
    EXPECT_EQ(receptions[0].sourceOffset, 11u); // after the time record
    EXPECT_FALSE(receptions[0].live);
    EXPECT_EQ(receptions[1].station, "QB2BBB");
    // The joined frame has the time t0, but each reception keeps the time its own station wrote.
    EXPECT_EQ(receptions[1].timeMs, t0 + 2500);
}

// Linux allows paths of up to 4,096 bytes; an index entry of a path that long does not fit in a
// database page unless it compresses, and random names do not.
TEST_P(IdentityTest, ACaptureAtAPathOfThousandsOfBytesIsImportedAndKnownAgain)
{
    // Fourteen levels of a slash and 240 letters add 3,374 bytes to the temporary folder's path.
    // Each name stays below the 255 bytes that common Linux file systems allow.
    std::string folder = place().dir().file("");
    // A fixed seed gives the same path on each run. Unsigned arithmetic wraps without undefined
    // behaviour, and the letters are taken from the upper bits because the low bits of such a
    // generator repeat after a few steps.
    std::uint32_t state = 12345;
    for (int level = 0; level < 14; ++level) {
        folder += '/';
        for (int i = 0; i < 240; ++i) {
            state = state * 1103515245u + 12345u;
            folder += static_cast<char>('a' + (state >> 16) % 26);
        }
    }
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/pass.kss";
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the import reads it.
    std::ofstream(path, std::ios::binary) << PassAt(t0);
    ASSERT_GT(path.size(), 3000u);

    EXPECT_EQ(archive().importCapture(path, "QA1AAA").newFrames, 4u);
    // The capture grows by a pass, and another session imports it: the path is found, not added.
    std::ofstream(path, std::ios::binary | std::ios::app) << PassAt(t0 + 3 * 3600000);
    // Expects the four receptions of the second pass alone, so the new session must recognise the
    // first pass. It counts receptions, not frames, because a beacon that repeats an earlier one
    // can join its frame.
    EXPECT_EQ(archive::Archive(place().location()).importCapture(path, "QA1AAA").newReceptions, 4u);
    std::vector<std::string> sources;
    archive().forEachFrame({}, [&](const archive::ArchivedFrame& frame) {
        // Asks for receptions from within the callback, so a backend has to answer this query
        // before forEachFrame has returned.
        for (const archive::Reception& reception : archive().receptions(frame.id))
            sources.push_back(reception.sourcePath);
        return true;
    });
    // Four receptions from each pass, all with the full path: neither cut short nor stored
    // differently by the second session.
    EXPECT_EQ(sources, std::vector<std::string>(8, path));
}

// Taking a capture out leaves the archive as if it had never been imported: the frames only it had
// go, the others get their time and stations from the receptions they keep. Live receptions of
// the same frames stay. Importing it again gives what there was.
TEST_P(IdentityTest, ACaptureTakenOutLeavesWhatTheOthersMake)
{
    const std::string a = PassAt(t0) + kUntimedCapture;
    const std::string b = PassAt(t0 - 2500) + Timed(t0 + 90000, "only in b") + Untimed("untimed in b");
    ArchiveLocation aloneAt(GetParam());
    {
        archive::Archive reference(aloneAt.location());
        reference.importCapture(place().dir().write("a.kss", a), "QA1AAA");
        reference.addLiveFrame({SatelliteFrame(kMessage), t0 + 100000, "QC3CCC", ""});
    }
    const std::string withoutB = Dump(archive::Archive(aloneAt.location()));

    importAs("a.kss", "QA1AAA", a);
    archive().addLiveFrame({SatelliteFrame(kMessage), t0 + 100000, "QC3CCC", ""});
    const std::string bPath = place().dir().write("b.kss", b);
    archive().importCapture(bPath, "QB2BBB");
    const std::string withB = Dump(archive());
    ASSERT_NE(withB, withoutB);
    const std::uint64_t receptions = archive().counts().receptions;

    EXPECT_EQ(archive().forgetCapture(bPath).receptions, 6U);
    EXPECT_EQ(Dump(archive()), withoutB);
    EXPECT_EQ(archive().counts().receptions, receptions - 6);
    EXPECT_EQ(archive().forgetCapture(bPath).receptions, 0U);
    EXPECT_EQ(archive().importCapture(bPath, "QB2BBB").newReceptions, 6U);
    EXPECT_EQ(Dump(archive()), withB);
}

TEST_P(IdentityTest, LiveFramesAreArchivedOnceAndTheLogImportAddsNothing)
{
    const std::string frame = SatelliteFrame(TrxPayload(77));
    const std::string message = SatelliteFrame(kMessage);
    EXPECT_TRUE(archive().addLiveFrame({frame, t0, "QA1AAA", "log.kss"}));
    // The same frame, time, station and log again: false means that nothing was added.
    EXPECT_FALSE(archive().addLiveFrame({frame, t0, "QA1AAA", "log.kss"}));
    EXPECT_TRUE(archive().addLiveFrame({message, t0 + 1000, "QA1AAA", "log.kss"}));
    // The import must recognise both receptions by more than the path: the live ones were given as
    // plain "log.kss", while an imported capture is known by its full path.
    const ImportResult result = importAs("log.kss", "QA1AAA", Timed(t0, TrxPayload(77)) + Timed(t0 + 1000, kMessage));
    EXPECT_EQ(result.newFrames, 0u);
    EXPECT_EQ(result.newReceptions, 0u);
    EXPECT_EQ(archive().counts().receptions, 2u);
    // Relies on the first frame of a new archive having the id 1. The reception stays marked as
    // live after the log import.
    EXPECT_TRUE(archive().receptions(1).front().live);
}

// The archive finds frames by the hour of their time and sorts them by their time within it: the
// order and the ranges must not show it, across an hour's edge, nor when a second station moves a
// frame's time back into the hour before.
TEST_P(IdentityTest, FramesAreReadByTimeAcrossTheEdgeOfAnHour)
{
    constexpr std::int64_t kHourMs = 3600000;
    // The first full hour after t0: 09:41:42 gives 10:00:00.
    const std::int64_t edge = (t0 / kHourMs + 1) * kHourMs;
    importAs("a.kss", "QA1AAA",
        Timed(edge + 5000, TrxPayload(10)) + Timed(edge + 1000, TrxPayload(11)) + Timed(edge - 1, ObcPayload(12))
            + Timed(edge, kMessage));
    // Equal to the beacon at edge + 5000, so it joins it and moves its time to edge - 2000, into
    // the hour before.
    importAs("b.kss", "QB2BBB", Timed(edge - 2000, TrxPayload(10)));
    const auto times = [this](std::optional<std::int64_t> from, std::optional<std::int64_t> to) {
        std::vector<std::int64_t> found;
        archive().forEachFrame({std::nullopt, from, to}, [&found](const archive::ArchivedFrame& frame) {
            // The lambda can use edge without capturing it because it is a constant known at
            // compile time; a value computed at run time would have to be captured.
            found.push_back(frame.timeMs - edge);
            return true;
        });
        return found;
    };
    using Times = std::vector<std::int64_t>;
    // There is no 5000: the moved frame must be found under its new time and no longer under the
    // old one.
    EXPECT_EQ(times({}, {}), (Times{-2000, -1, 0, 1000}));
    // A range includes its start and excludes its end, so one millisecond from the edge finds just
    // the message at 0.
    EXPECT_EQ(times(edge, edge + 1), (Times{0}));
    EXPECT_EQ(times(edge - 1, edge), (Times{-1}));
    EXPECT_EQ(times(edge - 2000, edge), (Times{-2000, -1}));
    EXPECT_EQ(times(edge + 1, {}), (Times{1000}));
    EXPECT_EQ(times({}, edge - 1999), (Times{-2000}));
    // Counting follows the same bounds as reading: the frames at -1 and 0.
    EXPECT_EQ(archive().frameCount({std::nullopt, edge - 1, edge + 1}), 2u);
}

INSTANTIATE_TEST_SUITE_P(Backends, IdentityTest,
    testing::Values(ArchiveBackendKind::Sqlite, ArchiveBackendKind::Postgres), BackendName);

} // namespace
} // namespace orvex::test
