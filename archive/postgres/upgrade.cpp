/*
 * Upgrades an older archive inside one transaction, running in ascending order the step for each
 * version it has not reached, then storing the new version number. The step to version 3 is split
 * around WriteFrameKeys, which computes the keys here from each frame's bytes and writes them back
 * in batches.
 */
#include "archive/postgres/upgrade.h"

#include "archive/backend.h"
#include "archive/beacon_key.h"
#include "archive/postgres/schema.h"

#include <string>

namespace orvex::archive::postgres {

namespace {

constexpr int kKeyRows = 20000;

// Gives every stored frame its FrameIndexKey, computed from its bytes as an import computes it. No
// temporary table: the session may go on to import, and sets up its own before its first one.
void WriteFrameKeys(Connection& db)
{
    // A cursor without WITH HOLD exists only inside a transaction, so UpgradeSchema's BEGIN must
    // come first. It keeps the snapshot it was opened with, so the updates below do not bring rows
    // back in later fetches.
    db.execute("DECLARE upgrade_frames BINARY NO SCROLL CURSOR FOR SELECT id, kind, bytes, digest FROM frames");
    const std::string fetch = "FETCH " + std::to_string(kKeyRows) + " FROM upgrade_frames";
    for (;;) {
        const Result rows = db.execute(fetch);
        std::string ids = "{";
        std::string keys = "{";
        for (int row = 0; row < rows.rows(); ++row) {
            const char* separator = row == 0 ? "" : ",";
            const auto kind = static_cast<FrameKind>(rows.integer(row, 1));
            ids += separator + std::to_string(rows.integer(row, 0));
            keys += separator
                + std::to_string(FrameIndexKey(kind, rows.bytes(row, 2), DigestFromBytes(rows.bytes(row, 3))));
        }
        if (rows.rows() > 0) {
            db.execute("UPDATE frames SET digest_key = k.digest_key FROM unnest($1::bigint[], $2::bigint[]) "
                       "AS k (id, digest_key) WHERE frames.id = k.id",
                Params().text(ids + "}").text(keys + "}"));
        }
        // A short batch is the last: with 40000 frames the third fetch gives no rows, the update
        // is skipped and the loop ends.
        if (rows.rows() < kKeyRows)
            break;
    }
    db.execute("CLOSE upgrade_frames");
}

} // namespace

void UpgradeSchema(Connection& db, int fromVersion)
{
    db.execute("BEGIN");
    if (fromVersion < 2)
        db.executeScript(kUpgradeToVersion2);
    if (fromVersion < 3) {
        db.executeScript(kUpgradeToVersion3BeforeKeys);
        WriteFrameKeys(db);
        db.executeScript(kUpgradeToVersion3AfterKeys);
    }
    if (fromVersion < 4)
        db.executeScript(kUpgradeToVersion4);
    if (fromVersion < 5)
        db.executeScript(kUpgradeToVersion5);
    db.execute("UPDATE archive_info SET value = $1 WHERE key = 'schema_version'",
        Params().text(std::to_string(kPostgresSchemaVersion)));
    db.execute("COMMIT");
}

} // namespace orvex::archive::postgres
