// The station archive as the sender's outbox, on both backends: the outbox contract, the
// upgrade of an archive made before the sharing state was kept per server, and two stations
// sharing one archive, each given only its own receptions with its own times.
#include "archive/backend.h"
#include "archive/capture_scan.h"
#include "share/archive_outbox.h"
#include "tests/archive/archive_fixture.h"
#include "tests/share/outbox_contract.h"
#include "tools/capture_generator/capture_generator.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <tuple>

namespace orvex::test {
namespace {

using share::ShareTarget;

class ArchiveOutboxUnderTest : public OutboxUnderTest
{
public:
    explicit ArchiveOutboxUnderTest(ArchiveBackendKind kind)
        : place_(kind)
        , archive_(place_.location())
        , outbox_(archive_)
    {
    }

    share::Outbox& outbox() override { return outbox_; }

    share::ReceptionId add(
        const std::string& station, std::vector<std::uint8_t> frame, std::optional<std::int64_t> receivedAtMs) override
    {
        const std::string bytes(frame.begin(), frame.end());
        const std::int64_t time = receivedAtMs.value_or(archive::kNoTime);
        archive_.addLiveFrame({bytes, time, station, {}});
        // The newest reception of those bytes by the station at that time.
        share::ReceptionId id = 0;
        archive_.forEachFrame({}, [&](const archive::ArchivedFrame& stored) {
            if (stored.bytes != bytes)
                return true;
            for (const archive::Reception& reception : archive_.receptions(stored.id)) {
                if (reception.station == station && reception.timeMs == time)
                    id = std::max(id, reception.id);
            }
            return true;
        });
        return id;
    }

    std::string answerOf(const ShareTarget& target, share::ReceptionId id) override
    {
        const auto record = archive_.shareRecord(share::ShareKeyOf(target), id);
        if (!record || record->state == archive::ShareState::Pending)
            return "pending";
        if (record->state == archive::ShareState::Sent)
            return "sent at " + std::to_string(record->answeredMs.value_or(-1));
        return "refused: " + record->reply;
    }

private:
    ArchiveLocation place_;
    archive::Archive archive_;
    share::ArchiveOutbox outbox_;
};

std::unique_ptr<OutboxUnderTest> MakeArchiveOutbox(ArchiveBackendKind kind)
{
    if (kind == ArchiveBackendKind::Postgres && !ArchiveLocation::PostgresAvailable())
        return nullptr;
    return std::make_unique<ArchiveOutboxUnderTest>(kind);
}

INSTANTIATE_TEST_SUITE_P(Archive, OutboxContractTest,
    testing::Values(OutboxMaker{"sqlite", [] { return MakeArchiveOutbox(ArchiveBackendKind::Sqlite); }},
        OutboxMaker{"postgres", [] { return MakeArchiveOutbox(ArchiveBackendKind::Postgres); }}),
    OutboxMakerName);

// Runs SQL in the archive's own database; returns the first cell of the last row, or the error.
std::string RunSql(const ArchiveLocation& place, const std::string& sql)
{
    std::string cell;
    if (archive::IsPostgresUri(place.location())) {
        PGconn* connection = PQconnectdb(place.location().c_str());
        PGresult* result = PQexec(connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0)
            cell = PQgetvalue(result, PQntuples(result) - 1, 0);
        else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            cell = std::string("error: ") + PQresultErrorMessage(result);
        PQclear(result);
        PQfinish(connection);
        return cell;
    }
    sqlite3* db = nullptr;
    sqlite3_open(place.location().c_str(), &db);
    char* error = nullptr;
    const auto lastCell = [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] ? values[0] : "NULL";
        return 0;
    };
    if (sqlite3_exec(db, sql.c_str(), lastCell, &cell, &error) != SQLITE_OK) {
        cell = std::string("error: ") + error;
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return cell;
}

// The schema version this program makes (the same in both backends).
const std::string kVersion = std::to_string(archive::kSqliteSchemaVersion);
static_assert(archive::kSqliteSchemaVersion == archive::kPostgresSchemaVersion);

// What version 3 left besides the version numbers: no table of pulls.
const std::string kVersion3Pulls = "DROP TABLE pulls;";

// SQL that differs between the backends, each one's text.
struct BackendSql
{
    const char* sqlite;
    const char* postgres;

    std::string of(ArchiveBackendKind kind) const { return kind == ArchiveBackendKind::Sqlite ? sqlite : postgres; }
};

// The sharing table as version 1 made it: no server.
const BackendSql kVersion1Shares{
    "CREATE TABLE shares (reception_id INTEGER NOT NULL REFERENCES receptions (id), norad_id INTEGER NOT NULL, state "
    "INTEGER NOT NULL, attempted_ms INTEGER, answered_ms INTEGER, reply TEXT, PRIMARY KEY (reception_id, norad_id));",
    "CREATE TABLE shares (reception_id BIGINT NOT NULL REFERENCES receptions (id), norad_id INTEGER NOT NULL, state "
    "SMALLINT NOT NULL, attempted_ms BIGINT, answered_ms BIGINT, reply TEXT, PRIMARY KEY (reception_id, norad_id));",
};

// What version 2 left besides the version numbers: in SQLite, beacons keyed otherwise; in
// PostgreSQL, beacons found by their digest, frames indexed by their time, call signs compared by
// the database's collation, each reception with its capture's path.
const BackendSql kVersion2Frames{
    "UPDATE frames SET digest_key = -id WHERE kind IN (0, 1);",
    "DROP INDEX frames_beacon_key; ALTER TABLE frames DROP COLUMN digest_key; "
    "ALTER TABLE frames DROP COLUMN time_hour; "
    "CREATE UNIQUE INDEX frames_beacon_digest ON frames (digest) WHERE kind IN (0, 1); "
    "CREATE INDEX frames_other_digest_time ON frames (digest, time_ms) WHERE kind NOT IN (0, 1); "
    "CREATE INDEX frames_time ON frames (time_ms, id); "
    "ALTER TABLE receptions ALTER COLUMN station TYPE TEXT COLLATE \"default\"; "
    "ALTER TABLE receptions ADD COLUMN source_path TEXT; "
    "UPDATE receptions SET source_path = sources.path FROM sources WHERE sources.id = receptions.source_id; "
    "ALTER TABLE receptions ALTER COLUMN source_path SET NOT NULL; "
    "ALTER TABLE receptions DROP COLUMN source_id; DROP TABLE sources;",
};

// The sharing table as versions 2 to 4 made it: every row refers to a reception.
const BackendSql kVersion4Shares{
    "DROP TABLE shares; CREATE TABLE shares (reception_id INTEGER NOT NULL REFERENCES receptions (id), server TEXT "
    "NOT NULL, norad_id INTEGER NOT NULL, state INTEGER NOT NULL, attempted_ms INTEGER, answered_ms INTEGER, reply "
    "TEXT, PRIMARY KEY (reception_id, server, norad_id)) WITHOUT ROWID;",
    "DROP TABLE shares; CREATE TABLE shares (reception_id BIGINT NOT NULL REFERENCES receptions (id), server TEXT NOT "
    "NULL, norad_id INTEGER NOT NULL, state SMALLINT NOT NULL, attempted_ms BIGINT, answered_ms BIGINT, reply TEXT, "
    "PRIMARY KEY (reception_id, server, norad_id));",
};

class ArchiveSharingTest : public ArchiveTest
{
protected:
    // Closes the archive, runs sql, which leaves it as version made it, marks it with that
    // version and opens it again: it must come out as this version's.
    void reopenAsVersion(int version, std::string sql)
    {
        archive_.reset();
        sql += " UPDATE archive_info SET value = '" + std::to_string(version) + "' WHERE key = 'schema_version';";
        if (GetParam() == ArchiveBackendKind::Sqlite)
            sql += " PRAGMA user_version = " + std::to_string(version) + ";";
        ASSERT_EQ(RunSql(place(), sql), "");
        archive_ = std::make_unique<archive::Archive>(place().location());
        EXPECT_EQ(RunSql(place(), "SELECT value FROM archive_info WHERE key = 'schema_version'"), kVersion);
        if (GetParam() == ArchiveBackendKind::Sqlite) {
            EXPECT_EQ(RunSql(place(), "PRAGMA user_version"), kVersion);
        }
    }
};

TEST_P(ArchiveSharingTest, AnArchiveOfVersion1IsUpgradedWithEverythingKept)
{
    const std::string capture
        = Timed(kPassStartMs, TrxPayload(1)) + Timed(kPassStartMs + 20000, ObcPayload(2)) + Untimed("Hello from orbit");
    importAs("pass.kss", "QA1AAA", capture);
    const std::string before = Dump(archive());
    const archive::ShareKey key{"https://db.example/api/telemetry/", 99999, "QA1AAA"};
    const std::vector<archive::PendingShare> receptions = archive().pendingShares(key, std::nullopt, 10);
    ASSERT_EQ(receptions.size(), 2U);
    archive_.reset();

    // What version 1 left: its sharing table, one row in it, and its version numbers.
    const std::string first = std::to_string(receptions[0].receptionId);
    ASSERT_NO_FATAL_FAILURE(reopenAsVersion(1,
        kVersion3Pulls + kVersion2Frames.of(GetParam()) + " DROP TABLE shares; " + kVersion1Shares.of(GetParam())
            + " INSERT INTO shares VALUES (" + first + ", 99999, 1, NULL, 1000, NULL);"));
    EXPECT_EQ(Dump(archive()), before);
    EXPECT_EQ(archive().counts().receptions, 3U);
    // The old row stays, under no server; for every real server the reception is pending.
    const auto old = archive().shareRecord({"", 99999, "QA1AAA"}, receptions[0].receptionId);
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->state, archive::ShareState::Sent);
    EXPECT_EQ(old->answeredMs, std::optional<std::int64_t>(1000));
    EXPECT_EQ(archive().pendingShares(key, std::nullopt, 10).size(), 2U);
    EXPECT_TRUE(archive().recordShareAttempt(key, receptions[0].receptionId, 5000, 0));
    EXPECT_EQ(archive().shareCounts(key).untimed, 1U);

    SCOPED_TRACE("opened again: nothing more to upgrade");
    archive_ = std::make_unique<archive::Archive>(place().location());
    EXPECT_EQ(archive().shareRecord(key, receptions[0].receptionId)->attemptMs, std::optional<std::int64_t>(5000));
}

// Version 3 finds a beacon by a key that follows its uptime (and PostgreSQL's indexes frames by
// the hour of their time). An archive of version 2 is given the new keys and indexes when it is
// opened: it reads as before, and a beacon that a second station heard is found, not stored twice.
TEST_P(ArchiveSharingTest, BeaconsOfAnArchiveOfVersion2AreFoundAfterTheUpgrade)
{
    const auto pass = [](std::int64_t clockOffsetMs) {
        return Timed(kPassStartMs + clockOffsetMs, TrxPayload(1))
            + Timed(kPassStartMs + 20000 + clockOffsetMs, ObcPayload(2))
            + Timed(kPassStartMs + 40000 + clockOffsetMs, TrxPayload(41));
    };
    importAs("pass.kss", "QA1AAA", pass(0) + Untimed("Hello from orbit"));
    const std::string before = Dump(archive());
    ASSERT_NO_FATAL_FAILURE(
        reopenAsVersion(2, kVersion3Pulls + kVersion2Frames.of(GetParam()) + kVersion4Shares.of(GetParam())));
    EXPECT_EQ(Dump(archive()), before);
    std::int64_t first = 0;
    archive().forEachFrame({}, [&first](const archive::ArchivedFrame& frame) {
        first = frame.id;
        return false;
    });
    ASSERT_EQ(archive().receptions(first).size(), 1u);
    EXPECT_EQ(archive().receptions(first)[0].sourcePath, place().dir().file("pass.kss"));
    EXPECT_EQ(importAs("other.kss", "QB2BBB", pass(1500)).newFrames, 0u);
    EXPECT_EQ(archive().counts().frames, 4u);
    EXPECT_EQ(archive().counts().receptions, 7u);
}

// Version 4 keeps receptions pulled from a telemetry server and the newest time pulled. An
// archive of version 3 held none: it reads as before, shares as before, and takes pulls.
TEST_P(ArchiveSharingTest, AnArchiveOfVersion3IsUpgradedAndTakesPulledReceptions)
{
    importAs("pass.kss", "QA1AAA", Timed(kPassStartMs, TrxPayload(1)) + Untimed("Hello from orbit"));
    const std::string before = Dump(archive());
    ASSERT_NO_FATAL_FAILURE(reopenAsVersion(3, kVersion3Pulls + kVersion4Shares.of(GetParam())));
    EXPECT_EQ(Dump(archive()), before);
    const std::string server = "https://db.example/api/telemetry/";
    const archive::ShareKey key{server, 99999, "QA1AAA"};
    EXPECT_EQ(archive().pendingShares(key, std::nullopt, 10).size(), 1U);
    EXPECT_EQ(archive().newestPulled(server, 99999), std::nullopt);
    const archive::PullOutcome pulled = archive().addPulledReceptions(server,
        {{"QA1AAA", kPassStartMs, SatelliteFrame(TrxPayload(1))},
            {"QA1AAA", kPassStartMs + 9000, SatelliteFrame(TrxPayload(2))}});
    EXPECT_EQ(pulled.newReceptions, 1U);
    archive().recordPulled(server, 99999, kPassStartMs + 9000);
    EXPECT_EQ(archive().newestPulled(server, 99999), kPassStartMs + 9000);
    EXPECT_EQ(archive().pendingShares(key, std::nullopt, 10).size(), 1U);
}

// A capture filed under the wrong call sign is taken out and imported under the right one: what
// was sent under the wrong one is not sent again, and what was not is sent under the right one.
// Taken out and imported again once more, the same holds. An archive of version 4 keeps its sharing
// state through the upgrade.
TEST_P(ArchiveSharingTest, AReceptionSentIsNotSentAgainOnceItsCaptureIsTakenOutAndImportedAgain)
{
    const std::string capture = Timed(kPassStartMs, TrxPayload(1)) + Timed(kPassStartMs + 20000, ObcPayload(2))
        + Timed(kPassStartMs + 40000, "Hello from orbit") + Untimed("untimed");
    const std::string path = place().dir().write("pass.kss", capture);
    archive().importCapture(path, "QX0XXX");
    const archive::ShareKey wrong{"https://db.example/api/telemetry/", 99999, "QX0XXX"};
    const archive::ShareKey other{"https://test.example/api/telemetry/", 99999, "QX0XXX"};
    std::vector<archive::PendingShare> pending = archive().pendingShares(wrong, std::nullopt, 10);
    ASSERT_EQ(pending.size(), 3U);
    const std::int64_t sent = pending[0].receptionId;
    archive().recordShareAnswer(wrong, sent, {archive::ShareState::Sent, std::nullopt, 1000, ""});
    archive().recordShareAnswer(other, sent, {archive::ShareState::Refused, std::nullopt, 1001, "no"});
    ASSERT_TRUE(archive().recordShareAttempt(wrong, pending[1].receptionId, 2000, 0));
    // As version 4 left it.
    ASSERT_NO_FATAL_FAILURE(reopenAsVersion(4,
        "CREATE TABLE saved AS SELECT reception_id, server, norad_id, state, attempted_ms, answered_ms, reply FROM "
        "shares; "
            + kVersion4Shares.of(GetParam()) + " INSERT INTO shares SELECT * FROM saved; DROP TABLE saved;"));
    EXPECT_EQ(archive().shareRecord(wrong, sent)->state, archive::ShareState::Sent);

    for (const std::string station : {"QA1AAA", "QX0XXX", "QA1AAA"}) {
        SCOPED_TRACE(station);
        EXPECT_EQ(archive().forgetCapture(path).receptions, 4U);
        EXPECT_EQ(archive().counts().frames, 0U);
        EXPECT_EQ(archive().counts().receptions, 0U);
        EXPECT_EQ(archive().counts().captures, 0U);
        // The final states stay, once each; the open attempt goes.
        EXPECT_EQ(RunSql(place(), "SELECT count(*) FROM shares"), "2");
        EXPECT_EQ(archive().importCapture(path, station).newReceptions, 4U);
        const archive::ShareKey right{wrong.server, wrong.noradId, station};
        pending = archive().pendingShares(right, std::nullopt, 10);
        ASSERT_EQ(pending.size(), 2U);
        EXPECT_EQ(pending[0].timeMs, kPassStartMs + 20000);
        EXPECT_EQ(archive().shareCounts(right).pending, 2U);
        // The sent one is the new reception's, under its call sign; the refusal too.
        const std::string first = RunSql(place(), "SELECT min(id) FROM receptions");
        const std::int64_t again = std::stoll(first);
        const auto record = archive().shareRecord(right, again);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->state, archive::ShareState::Sent);
        EXPECT_EQ(record->answeredMs, std::optional<std::int64_t>(1000));
        EXPECT_EQ(archive().shareRecord({other.server, other.noradId, station}, again)->reply, "no");
        EXPECT_FALSE(archive().recordShareAttempt(right, again, 3000, 0));
    }
}

TEST_P(ArchiveSharingTest, APasswordInTheServersAddressIsNeverWrittenIntoTheArchive)
{
    importAs("pass.kss", "QA1AAA", Timed(kPassStartMs, TrxPayload(1)));
    share::ArchiveOutbox outbox(archive());
    const ShareTarget target{"https://station:s3cret@db.example/api/telemetry/", 99999, "QA1AAA"};
    const auto entries = outbox.Pending(target, std::nullopt, 10);
    ASSERT_EQ(entries.size(), 1U);
    ASSERT_TRUE(outbox.RecordAttempt(target, entries[0].id, 5000, 0));
    outbox.RecordAnswer(target, entries[0].id, share::SentAnswer{5100});
    EXPECT_EQ(RunSql(place(), "SELECT server FROM shares"), "https://station@db.example/api/telemetry/");
    EXPECT_TRUE(outbox.Pending(target, std::nullopt, 10).empty());
}

// The satellite frames of a capture with a reception time, in either form, as (time, bytes), by time.
std::vector<std::tuple<std::int64_t, std::string>> TimedFrames(const std::string& path)
{
    std::vector<std::tuple<std::int64_t, std::string>> frames;
    archive::ScanCapture(path, 0, [&frames](const archive::ScannedFrame& frame) {
        const std::int64_t timeMs = frame.filingTimeMs();
        if (timeMs != archive::kScanNoTime)
            frames.emplace_back(timeMs, std::string(frame.bytes));
    });
    std::sort(frames.begin(), frames.end());
    return frames;
}

TEST_P(ArchiveSharingTest, EachOfTwoStationsIsGivenItsOwnReceptionsWithItsOwnTimes)
{
    // The same passes heard by two stations; the second one's clock is 1.5 s fast and it misses
    // some frames the first hears.
    kiss::GeneratorOptions options;
    options.passes = 2;
    const std::string first = place().dir().write("a.kss", kiss::GenerateCapture(options));
    options.clockOffsetMs = 1500;
    options.missEvery = 4;
    const std::string second = place().dir().write("b.kss", kiss::GenerateCapture(options));
    archive().importCapture(first, "QA1AAA");
    archive::Archive other(place().location());
    other.importCapture(second, "QB2BBB");

    for (const auto& [station, path] : {std::pair{"QA1AAA", first}, std::pair{"QB2BBB", second}}) {
        SCOPED_TRACE(station);
        const archive::ShareKey key{"https://db.example/api/telemetry/", 99999, station};
        std::vector<std::tuple<std::int64_t, std::string>> pending;
        for (const archive::PendingShare& share : other.pendingShares(key, std::nullopt, 100000))
            pending.emplace_back(share.timeMs, share.bytes);
        const auto expected = TimedFrames(path);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(pending == expected) << pending.size() << " pending, " << expected.size() << " in the capture";
        EXPECT_EQ(archive().shareCounts(key).pending, expected.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ArchiveSharingTest,
    testing::Values(ArchiveBackendKind::Sqlite, ArchiveBackendKind::Postgres), BackendName);

} // namespace
} // namespace orvex::test
