/*
 * Packs a beacon's kind, uptime and the top of its digest into one integer, and writes that
 * integer into the beacon rows already stored. Keys sort by kind first, then uptime, then digest,
 * so beacons sent one after another get keys near each other.
 */
#include "archive/sqlite_beacon_key.h"

#include "archive/sqlite_db.h"
#include "decode/capture_data.h"
#include "decode/integer_text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orvex::archive::sqlite {

namespace {

// Among the comma-separated fields of each beacon: "Uptime total", "Uptime of Power Supply Unit".
constexpr std::size_t kTrxUptimeField = 1;
constexpr std::size_t kObcUptimeField = 13;

constexpr int kDigestBits = 24;
constexpr int kUptimeBits = 38; // 8,700 years of seconds
// Bit 62, right above 24 digest bits and 38 uptime bits; the sign bit stays 0, so no key is
// negative.
constexpr int kKindBit = kDigestBits + kUptimeBits;

// Returns field index of a beacon's fields as a number of seconds, 0 when it has none.
std::uint64_t UptimeField(std::string_view fields, std::size_t index)
{
    // Drops one field per pass: for index 1, "7,3600,12" becomes "3600,12", and 3600 is read up to
    // the next comma.
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t comma = fields.find(',');
        if (comma == std::string_view::npos)
            return 0;
        fields.remove_prefix(comma + 1);
    }
    const std::optional<std::int32_t> seconds = ParseInteger(fields.substr(0, fields.find(',')));
    return seconds && *seconds > 0 ? static_cast<std::uint64_t>(*seconds) : 0;
}

} // namespace

std::int64_t BeaconIndexKey(FrameKind kind, std::string_view bytes, const Digest& digest)
{
    std::string_view fields = bytes.size() > kPayloadStart ? bytes.substr(kPayloadStart) : std::string_view();
    std::uint64_t uptime = 0;
    if (kind == FrameKind::Obc) {
        // remove_prefix() must not go past the end, so a short frame is left with no fields and an
        // uptime of 0.
        fields.remove_prefix(std::min(kObcPrefix.size(), fields.size()));
        uptime = UptimeField(fields, kObcUptimeField);
    } else {
        uptime = UptimeField(fields, kTrxUptimeField);
    }
    uptime = std::min(uptime, (std::uint64_t{1} << kUptimeBits) - 1);
    const auto digestBits = static_cast<std::uint64_t>(DigestKey(digest)) >> (64 - kDigestBits);
    const std::uint64_t kindBit = kind == FrameKind::Obc ? std::uint64_t{1} << kKindBit : 0;
    // A Trx beacon with uptime 1 and digest bits 5 gives 16,777,216 + 5 = 16,777,221.
    return static_cast<std::int64_t>(kindBit | uptime << kDigestBits | digestBits);
}

void RekeyBeacons(Connection& db)
{
    // Filled before the first update, so that the query is finished when the rows change.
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
