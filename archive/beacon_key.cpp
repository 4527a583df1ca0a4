/*
 * Packs a beacon's kind, uptime and the start of its digest into one integer for index lookups, so
 * that keys sort by kind and then by uptime. FrameIndexKey is the entry for frames of any kind and
 * sends only beacons through the packing.
 */
#include "archive/beacon_key.h"

#include "archive/backend.h"
#include "decode/capture_data.h"
#include "decode/integer_text.h"

#include <algorithm>

namespace orvex::archive {

namespace {

// Among the comma-separated fields of each beacon: "Uptime total", "Uptime of Power Supply Unit".
constexpr std::size_t kTrxUptimeField = 1;
constexpr std::size_t kObcUptimeField = 13;

constexpr int kDigestBits = 24;
constexpr int kUptimeBits = 38; // 8,700 years of seconds
// The kind lands in bit 62, above 24 digest and 38 uptime bits, so the sign bit stays clear and
// beacon keys are never negative. Keys already stored depend on this layout.
constexpr int kKindBit = kDigestBits + kUptimeBits;

// Returns field index of a beacon's fields as a number of seconds, 0 when it has none.
std::uint64_t UptimeField(std::string_view fields, std::size_t index)
{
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
        // The min keeps a frame shorter than the prefix from running past its end; it then has no
        // fields and its uptime is 0.
        fields.remove_prefix(std::min(kObcPrefix.size(), fields.size()));
        uptime = UptimeField(fields, kObcUptimeField);
    } else {
        uptime = UptimeField(fields, kTrxUptimeField);
    }
    uptime = std::min(uptime, (std::uint64_t{1} << kUptimeBits) - 1);
    // Made unsigned before the shift, so that zeros come in from above rather than copies of the
    // sign bit.
    const auto digestBits = static_cast<std::uint64_t>(DigestKey(digest)) >> (64 - kDigestBits);
    const std::uint64_t kindBit = kind == FrameKind::Obc ? std::uint64_t{1} << kKindBit : 0;
    return static_cast<std::int64_t>(kindBit | uptime << kDigestBits | digestBits);
}

std::int64_t FrameIndexKey(FrameKind kind, std::string_view bytes, const Digest& digest)
{
    return IsBeacon(kind) ? BeaconIndexKey(kind, bytes, digest) : DigestKey(digest);
}

} // namespace orvex::archive
