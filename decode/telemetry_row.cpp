/*
 * Reads one beacon payload into cells by having ReadBeaconRow fill row 0 of a one-row table. The
 * TRX and OBC targets share the same scratch arrays, so each read overwrites the one before.
 */
#include "decode/telemetry_row.h"

namespace orvex {

namespace {

// Target c points at slot c of each array, so the arrays must stay in place and hold at least as
// many slots as there are fields.
std::vector<FieldTarget> TargetsFor(
    std::span<const BeaconField> fields, std::int32_t* numbers, std::uint32_t* lengths, std::span<ColumnPart> parts)
{
    std::vector<FieldTarget> targets;
    for (std::size_t c = 0; c < fields.size(); ++c)
        targets.push_back({fields[c].type, numbers + c, lengths + c, &parts[c]});
    return targets;
}

} // namespace

BeaconCells::BeaconCells()
    : trxTargets_(TargetsFor(TrxBeaconFields(), numbers_.data(), lengths_.data(), parts_))
    , obcTargets_(TargetsFor(ObcBeaconFields(), numbers_.data(), lengths_.data(), parts_))
{
}

std::span<const FieldCell> BeaconCells::read(FrameKind kind, std::string_view payload)
{
    if (kind != FrameKind::Trx && kind != FrameKind::Obc)
        return {};
    const std::vector<FieldTarget>& targets = kind == FrameKind::Trx ? trxTargets_ : obcTargets_;
    // Texts and odd rows left from the previous payload would otherwise count for this one.
    for (std::size_t c = 0; c < targets.size(); ++c) {
        parts_[c].texts.clear();
        parts_[c].oddRows.clear();
    }
    ReadBeaconRow(payload, kind == FrameKind::Obc ? kObcPrefix.size() : 0, 0, targets);
    // As TelemetryColumn::has tells it, for the one row read.
    for (std::size_t c = 0; c < targets.size(); ++c) {
        // An odd text field is missing, but an odd number field is present: its real value equals
        // kNoNumber.
        const bool odd = !parts_[c].oddRows.empty();
        FieldCell& cell = cells_[c];
        if (targets[c].type == FieldValueType::Text) {
            cell = {!odd, 0, std::string_view(parts_[c].texts.data(), parts_[c].texts.size())};
        } else {
            cell = {numbers_[c] != kNoNumber || odd, numbers_[c], {}};
        }
    }
    return std::span<const FieldCell>(cells_.data(), targets.size());
}

} // namespace orvex
