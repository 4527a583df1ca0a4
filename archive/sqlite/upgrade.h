#pragma once

#include <cstdint>

namespace orvex::archive::sqlite {

class Connection;

// Brings an archive of an older schema version to this one, in one transaction.
void UpgradeSchema(Connection& db, std::int64_t fromVersion);

} // namespace orvex::archive::sqlite
