/*
 * Raises an archive to the current schema by running, in rising order, each step that its version
 * still lacks. The version check, the steps and the new version number all sit in one write
 * transaction, so other connections see either the old schema or the finished one.
 */
#include "archive/sqlite/upgrade.h"

#include "archive/backend.h"
#include "archive/beacon_key.h"
#include "archive/sqlite/connection.h"
#include "archive/sqlite/schema.h"

#include <string>
#include <utility>
#include <vector>

namespace orvex::archive::sqlite {

namespace {

// Gives every beacon of an archive made before beacons were keyed by BeaconIndexKey its key.
// Inside the caller's transaction.
void RekeyBeacons(Connection& db)
{
    // Keys are gathered first and written after select is reset, so that no row of frames changes
    // while the query still walks that table.
    std::vector<std::pair<std::int64_t, std::int64_t>> keys;
    Statement select(
        db.get(), "SELECT id, kind, bytes, digest FROM frames WHERE kind IN " + kBeaconKindsSql, db.name());
    while (select.step()) {
        const FrameKind kind = select.integer(1) == 1 ? FrameKind::Obc : FrameKind::Trx;
        keys.emplace_back(select.integer(0), BeaconIndexKey(kind, select.blob(2), DigestFromBytes(select.blob(3))));
    }
    select.reset();
    Statement update(db.get(), "UPDATE frames SET digest_key = ?1 WHERE id = ?2", db.name());
    for (const auto& [id, key] : keys)
        update.bind(1, key).bind(2, id).run();
}

} // namespace

void UpgradeSchema(Connection& db, std::int64_t fromVersion)
{
    WriteTransaction transaction(db);
    // Another program may have upgraded it meanwhile.
    Statement version(db.get(), "PRAGMA user_version", db.name());
    const std::int64_t current = version.step() ? version.integer(0) : fromVersion;
    version.reset();
    if (current >= kSqliteSchemaVersion)
        return;
    // The tests are separate, without else, so steps add up: version 3 skips the first two and
    // runs the last two, version 1 runs all four.
    if (current < 2)
        db.execute(kUpgradeToVersion2);
    if (current < 3)
        RekeyBeacons(db);
    if (current < 4)
        db.execute(kUpgradeToVersion4);
    if (current < 5)
        db.execute(kUpgradeToVersion5);
    Statement info(db.get(), "UPDATE archive_info SET value = ?1 WHERE key = 'schema_version'", db.name());
    info.bindText(1, std::to_string(kSqliteSchemaVersion)).run();
    db.execute("PRAGMA user_version = " + std::to_string(kSqliteSchemaVersion));
    transaction.commit();
}

} // namespace orvex::archive::sqlite
