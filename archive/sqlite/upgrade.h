#pragma once

namespace orvex::archive::sqlite {

class Connection;

// Gives every beacon of an archive made before beacons were keyed by BeaconIndexKey its key.
// Inside the caller's transaction.
void RekeyBeacons(Connection& db);

} // namespace orvex::archive::sqlite
