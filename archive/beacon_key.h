#pragma once

#include "archive/content_hash.h"
#include "decode/beacon_fields.h"

#include <cstdint>
#include <string_view>

namespace orvex::archive {

// The key a beacon is found by in either backend: its kind, then the uptime the satellite wrote
// into it (the radio board's total uptime, the power supply's), then the first 24 bits of its
// digest. Beacons arrive in the order of that uptime, so a day's beacons go into a few pages of
// the index at its end instead of into every page of it, as a key drawn from the digest alone
// did; equal bytes still give equal keys, whatever station received them and whatever its clock
// said. A beacon without a readable uptime is keyed by its digest alone. Two beacons may share a
// key: a match is confirmed on the digest.
std::int64_t BeaconIndexKey(FrameKind kind, std::string_view bytes, const Digest& digest);

// The key of any frame: a beacon's BeaconIndexKey, another frame's DigestKey.
std::int64_t FrameIndexKey(FrameKind kind, std::string_view bytes, const Digest& digest);

} // namespace orvex::archive
