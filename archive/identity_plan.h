#pragma once

#include "archive/backend.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvex::archive {

// A frame as stored: what the identity rules read and change.
struct StoredFrame
{
    std::int64_t id = 0;
    std::int64_t timeMs = kNoTime;
    std::int64_t lastMs = kNoTime; // latest reception time
    std::string stations;
};

// What a plan asks of the archive as it stood when the batch's transaction began. Nothing is
// written until the plan is complete, so the answers never include the batch's own receptions.
class StoredFrames
{
public:
    virtual ~StoredFrames() = default;
    // The beacon with the reception's bytes.
    virtual std::optional<StoredFrame> beacon(const NewReception& reception) = 0;
    // The frame without a time kept for this capture content (a reception's origin).
    virtual std::optional<StoredFrame> untimed(const Digest& origin) = 0;
    // Of the frames with the reception's bytes that are not beacons, the two whose first
    // reception is latest at or before the reception's time + 10 s (frames of the same bytes are
    // spans of receptions more than 10 s apart, so only these two can be within 10 s of it).
    virtual std::vector<StoredFrame> near(const NewReception& reception) = 0;
    // Whether a reception of this capture content and place is stored.
    virtual bool hasReception(const Digest& origin) = 0;
};

// A frame the batch adds or changes.
struct PlannedFrame
{
    StoredFrame frame;
    // The reception that makes a new frame (its bytes, kind and origin); null for a stored frame.
    const NewReception* first = nullptr;
    bool changed = false; // a stored frame whose time, latest time or stations changed
    // Set when the frame was joined into an older one (the lower id), which takes its receptions:
    // that one's index in IdentityPlan::frames().
    std::size_t joinedInto = kNotJoined;

    static constexpr std::size_t kNotJoined = static_cast<std::size_t>(-1);
    bool isNew() const { return first != nullptr; }
    bool isJoined() const { return joinedInto != kNotJoined; }
};

struct PlannedReception
{
    std::size_t frame; // index into IdentityPlan::frames()
    const NewReception* reception;
};

// Works out, by the identity rules of archive.h, which frame each reception of one station's
// batch joins, before anything is written: a backend then writes the new frames, the changes and
// the receptions as a few statements over whole sets of rows. The result is what adding the
// receptions one by one, in the batch's order, would give: new frames take increasing ids in the
// order they are made, a reception between two frames joins them into the older one, and a
// reception already stored (of the same capture content and place) is left out.
class IdentityPlan
{
public:
    // firstNewId: the id the first new frame takes; the next ones follow it.
    // receptions: how many the batch holds, to size the plan once.
    IdentityPlan(StoredFrames& stored, std::string station, std::int64_t firstNewId, std::size_t receptions);

    void add(const NewReception& reception);

    const std::vector<PlannedFrame>& frames() const { return frames_; }
    const std::vector<PlannedReception>& receptions() const { return receptions_; }
    // The id of the frame that a planned frame ends in, after every join.
    std::int64_t finalId(std::size_t frame) const;
    // Frames made, including those joined into another later in the batch.
    std::uint64_t newFrames() const { return newFrames_; }

private:
    std::size_t beaconFor(const NewReception& reception);
    std::size_t untimedFor(const NewReception& reception);
    void addNear(const NewReception& reception);
    std::size_t join(std::vector<std::size_t> frames);
    std::size_t keep(StoredFrame frame);
    std::size_t make(const NewReception& reception);
    void attach(std::size_t frame, const NewReception& reception);

    StoredFrames& stored_;
    std::string station_;
    std::int64_t nextId_;
    std::uint64_t newFrames_ = 0;
    std::vector<PlannedFrame> frames_;
    std::vector<PlannedReception> receptions_;
    std::unordered_set<std::int64_t> storedIds_; // of the stored frames taken
    std::unordered_map<Digest, std::size_t, DigestHash> beacons_;
    std::unordered_map<Digest, std::size_t, DigestHash> untimed_; // by origin
    // The batch's frames of each bytes that are not beacons, by their first reception time:
    // spans of receptions more than 10 s apart, as the stored ones.
    std::unordered_map<Digest, std::map<std::int64_t, std::size_t>, DigestHash> others_;
    std::unordered_set<Digest, DigestHash> origins_; // of the batch's receptions
};

} // namespace orvex::archive
