#pragma once

#include "archive/postgres/connection.h"

namespace orvex::archive::postgres {

// Brings an archive of an older schema version to this one, in one transaction; the caller holds
// the schema's lock.
void UpgradeSchema(Connection& db, int fromVersion);

} // namespace orvex::archive::postgres
