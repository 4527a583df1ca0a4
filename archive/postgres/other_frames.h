#pragma once

// The frames of a batch that are not beacons, apart from batch_writer: in PostgreSQL several
// sessions write at once (stations importing together), so these frames, whose identity depends
// on their times, are written under advisory locks and read in one statement per batch. SQLite
// has one writer at a time, and its batch_writer looks them up as the identity plan asks.
#include "archive/backend.h"
#include "archive/identity_plan.h"
#include "archive/postgres/batch_rows.h"
#include "archive/postgres/connection.h"

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace orvex::archive::postgres {

// Appends where and when a reception was made, as the staged receptions' columns take it: its
// time, its record's offset and, for one without a time, its capture content.
void AppendReceptionPlace(BatchRows& rows, const NewReception& reception);

// The receptions of a batch that are not beacons, whose frames depend on their times: receptions
// of the same bytes at most 10 s apart are one frame. Writers of the same bytes (or, for a
// reception without a time, of the same capture content) take turns on an advisory lock, so that
// two never make two frames of one; the frames the batch can join are then read in one statement,
// the identity rules are worked out in memory (IdentityPlan, as for SQLite), and the result is
// written over whole sets of rows. Reads the batch from the session's table staging.
class OtherFrames : public StoredFrames
{
public:
    explicit OtherFrames(Connection& db)
        : db_(db)
    {
    }

    // Makes the session's temporary tables that the writes go through.
    void makeTables();

    // Adds the batch's receptions that are not beacons, in the caller's transaction; careful:
    // with ON CONFLICT DO NOTHING (see BatchWriter::takeCareful).
    BatchOutcome write(const ReceptionBatch& batch, std::int64_t sourceId, bool careful);

    std::optional<StoredFrame> beacon(const NewReception&) override { return std::nullopt; }
    std::optional<StoredFrame> untimed(const Digest& origin) override;
    std::vector<StoredFrame> near(const NewReception& reception) override;
    bool hasReception(const Digest& origin) override;

private:
    void readStored();
    void allocateIds(const IdentityPlan& plan);
    std::int64_t storedId(std::int64_t plannedId) const;
    void writeJoins(const IdentityPlan& plan);
    void writeFrames(const IdentityPlan& plan);
    std::uint64_t writeReceptions(
        const ReceptionBatch& batch, std::int64_t sourceId, const IdentityPlan& plan, bool careful);

    Connection& db_;
    BatchRows rows_;
    // Stored frames of each bytes by their first reception time (and id), as read for this batch.
    std::unordered_map<Digest, std::map<std::pair<std::int64_t, std::int64_t>, StoredFrame>, DigestHash> near_;
    std::unordered_map<Digest, StoredFrame, DigestHash> untimed_; // by origin
    std::unordered_set<Digest, DigestHash> received_; // origins of stored receptions
    std::unordered_map<std::int64_t, std::int64_t> newIds_; // the plan's ids of new frames: the stored ones
};

} // namespace orvex::archive::postgres
