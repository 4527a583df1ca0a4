#pragma once

#include "archive/identity_plan.h"
#include "archive/sqlite/batch_rows.h"
#include "archive/sqlite/connection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvex::archive::sqlite {

// How a batch of receptions goes into an SQLite archive, inside the caller's write transaction:
// the identity plan, with one indexed lookup per reception, then one statement each for the
// frames that joined, the new frames, the changed frames and the receptions, every one over the
// whole batch's rows. A statement per row cost more in starting and ending it than in its rows.
class BatchWriter : private StoredFrames
{
public:
    explicit BatchWriter(Connection& db);

    // Writes the batch in the caller's write transaction.
    BatchOutcome write(const ReceptionBatch& batch);

private:
    // The batch's rows as the statements read them (tables batch_beacons, batch_frames,
    // batch_changes and batch_receptions); registered before the statements that read them.
    struct Rows
    {
        explicit Rows(Connection& db);
        BatchRows beacons;
        BatchRows frames;
        BatchRows changes;
        BatchRows receptions;
    };

    std::optional<StoredFrame> beacon(const NewReception& reception) override;
    std::optional<StoredFrame> untimed(const Digest& origin) override;
    std::vector<StoredFrame> near(const NewReception& reception) override;
    bool hasReception(const Digest& origin) override;

    // The id of a capture's path (or the live log's) in sources, added when new, in the batch's
    // transaction: SQLite has one writer at a time.
    std::int64_t sourceId(const std::string& path);
    void findBeacons(const ReceptionBatch& batch);
    std::int64_t firstNewId();
    void writeJoins(const IdentityPlan& plan);
    void writeFrames(const IdentityPlan& plan);
    std::uint64_t writeReceptions(const ReceptionBatch& batch, std::int64_t source, const IdentityPlan& plan);
    void giveKeptShares(const ReceptionBatch& batch);
    void writeCheckpoint(const Checkpoint& checkpoint);

    Connection& db_;
    Rows rows_;
    // The stored beacons of the batch's bytes, found all at once before the plan asks.
    std::unordered_map<Digest, StoredFrame, DigestHash> beacons_;
    Statement selectBeacons_;
    Statement selectUntimed_;
    Statement selectNear_;
    Statement selectReception_;
    Statement selectNextId_;
    Statement insertSource_;
    Statement selectSource_;
    Statement moveReceptions_;
    Statement deleteFrame_;
    Statement insertFrames_;
    Statement updateFrames_;
    Statement insertReceptions_;
    Statement insertCheckpoint_;
    Statement selectKeptShare_;
    Statement giveKeptShares_;
};

} // namespace orvex::archive::sqlite
