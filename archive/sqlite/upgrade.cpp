#include "archive/sqlite/upgrade.h"

#include "archive/beacon_key.h"
#include "archive/sqlite/connection.h"

#include <utility>
#include <vector>

namespace orvex::archive::sqlite {

void RekeyBeacons(Connection& db)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> keys;
    Statement select(db.get(), "SELECT id, kind, bytes, digest FROM frames WHERE kind IN (0, 1)", db.name());
    while (select.step()) {
        const FrameKind kind = select.integer(1) == 1 ? FrameKind::Obc : FrameKind::Trx;
        keys.emplace_back(select.integer(0), BeaconIndexKey(kind, select.blob(2), DigestFromBytes(select.blob(3))));
    }
    select.reset();
    Statement update(db.get(), "UPDATE frames SET digest_key = ?1 WHERE id = ?2", db.name());
    for (const auto& [id, key] : keys)
        update.bind(1, key).bind(2, id).run();
}

} // namespace orvex::archive::sqlite
