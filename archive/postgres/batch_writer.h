#pragma once

#include "archive/backend.h"
#include "archive/postgres/batch_rows.h"
#include "archive/postgres/connection.h"
#include "archive/postgres/other_frames.h"

#include <string>
#include <unordered_map>

namespace orvex::archive::postgres {

// Writes one batch of receptions in the caller's transaction, by the identity rules of archive.h,
// as a few statements over whole sets of rows: the batch goes to the server by COPY into the
// session's temporary tables, and set-based statements add it to the archive from there.
class BatchWriter
{
public:
    // Makes the session's temporary tables.
    explicit BatchWriter(Connection& db);

    // The id of a capture's path (or the live log's) in sources, added when new. Outside the
    // batch's transaction: two stations whose captures have the same name must not wait for each
    // other's batches.
    std::int64_t sourceId(const std::string& path);

    BatchOutcome write(const ReceptionBatch& batch, std::int64_t sourceId);

    // Receptions go in with plain INSERTs, which cost much less than INSERT … ON CONFLICT: a
    // reception stored already (its frame, station and time, or its capture content and place)
    // then fails the batch on a unique index. The batch is written again, and every later one of
    // this session, with ON CONFLICT DO NOTHING. Returns false when it was so already.
    bool takeCareful();

private:
    void copyToStaging(const ReceptionBatch& batch);
    BatchOutcome writeBeacons(const ReceptionBatch& batch, std::int64_t sourceId);
    void giveKeptShares(const ReceptionBatch& batch);
    void writeCheckpoint(const Checkpoint& checkpoint);

    Connection& db_;
    BatchRows rows_;
    OtherFrames others_;
    std::unordered_map<std::string, std::int64_t> sourceIds_;
    std::uint64_t beaconFrames_ = 0; // the batch's, as copied to beacon_frames
    bool careful_ = false;
};

} // namespace orvex::archive::postgres
