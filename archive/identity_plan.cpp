#include "archive/identity_plan.h"

#include <algorithm>

namespace orvex::archive {

namespace {

bool Earlier(std::int64_t a, std::int64_t b)
{
    return a != kNoTime && (b == kNoTime || a < b);
}

bool Later(std::int64_t a, std::int64_t b)
{
    return a != kNoTime && (b == kNoTime || a > b);
}

// Whether a frame's span of receptions is at most 10 s from timeMs.
bool Within(const StoredFrame& frame, std::int64_t timeMs)
{
    return frame.timeMs != kNoTime && frame.lastMs != kNoTime && frame.timeMs <= timeMs + kSameFrameWindowMs
        && frame.lastMs >= timeMs - kSameFrameWindowMs;
}

void AddStations(std::string& stations, std::string_view more)
{
    for (std::size_t start = 0; start < more.size();) {
        const std::size_t blank = std::min(more.find(' ', start), more.size());
        AddStation(stations, more.substr(start, blank - start));
        start = blank + 1;
    }
}

} // namespace

IdentityPlan::IdentityPlan(StoredFrames& stored, std::string station, std::int64_t firstNewId, std::size_t receptions)
    : stored_(stored)
    , station_(std::move(station))
    , nextId_(firstNewId)
{
    frames_.reserve(receptions);
    receptions_.reserve(receptions);
}

void IdentityPlan::add(const NewReception& reception)
{
    // A reception of a capture content and place is kept once: the batch's own and the stored.
    if (reception.origin && (!origins_.insert(*reception.origin).second || stored_.hasReception(*reception.origin)))
        return;
    if (IsBeacon(reception.kind))
        attach(beaconFor(reception), reception);
    else if (reception.timeMs == kNoTime)
        attach(untimedFor(reception), reception);
    else
        addNear(reception);
}

std::int64_t IdentityPlan::finalId(std::size_t frame) const
{
    const PlannedFrame* planned = &frames_[frame];
    while (planned->isJoined())
        planned = &frames_[planned->joinedInto];
    return planned->frame.id;
}

std::size_t IdentityPlan::beaconFor(const NewReception& reception)
{
    if (const auto found = beacons_.find(reception.digest); found != beacons_.end())
        return found->second;
    std::optional<StoredFrame> frame = stored_.beacon(reception);
    const std::size_t planned = frame ? keep(std::move(*frame)) : make(reception);
    beacons_.emplace(reception.digest, planned);
    return planned;
}

// Any other frame without a time is one per capture content and place; one without an origin
// (received live without a time) is a frame of its own.
std::size_t IdentityPlan::untimedFor(const NewReception& reception)
{
    if (!reception.origin)
        return make(reception);
    if (const auto found = untimed_.find(*reception.origin); found != untimed_.end())
        return found->second;
    std::optional<StoredFrame> frame = stored_.untimed(*reception.origin);
    const std::size_t planned = frame ? keep(std::move(*frame)) : make(reception);
    untimed_.emplace(*reception.origin, planned);
    return planned;
}

// Joins the frames of the same bytes within 10 s of the reception, the batch's own and the stored
// ones it has not taken yet, into one and adds the reception to it; makes a new frame when there
// is none.
void IdentityPlan::addNear(const NewReception& reception)
{
    std::map<std::int64_t, std::size_t>& spans = others_[reception.digest];
    std::vector<std::size_t> near;
    // As for the stored frames, only the two that start last at or before time + 10 s can be near.
    auto next = spans.upper_bound(reception.timeMs + kSameFrameWindowMs);
    for (int i = 0; i < 2 && next != spans.begin(); ++i) {
        --next;
        if (Within(frames_[next->second].frame, reception.timeMs))
            near.push_back(next->second);
    }
    for (const std::size_t planned : near)
        spans.erase(frames_[planned].frame.timeMs);
    for (StoredFrame& frame : stored_.near(reception)) {
        if (!storedIds_.contains(frame.id) && Within(frame, reception.timeMs))
            near.push_back(keep(std::move(frame)));
    }
    if (near.empty())
        near.push_back(make(reception));
    const std::size_t kept = join(std::move(near));
    attach(kept, reception);
    spans.emplace(frames_[kept].frame.timeMs, kept);
}

// Joins frames into the one with the lowest id, the oldest: its time, latest time and stations
// take in the others'.
std::size_t IdentityPlan::join(std::vector<std::size_t> frames)
{
    std::sort(frames.begin(), frames.end(),
        [this](std::size_t a, std::size_t b) { return frames_[a].frame.id < frames_[b].frame.id; });
    PlannedFrame& kept = frames_[frames.front()];
    for (std::size_t i = 1; i < frames.size(); ++i) {
        PlannedFrame& other = frames_[frames[i]];
        if (Earlier(other.frame.timeMs, kept.frame.timeMs))
            kept.frame.timeMs = other.frame.timeMs;
        if (Later(other.frame.lastMs, kept.frame.lastMs))
            kept.frame.lastMs = other.frame.lastMs;
        AddStations(kept.frame.stations, other.frame.stations);
        other.joinedInto = frames.front();
        kept.changed = true;
    }
    return frames.front();
}

std::size_t IdentityPlan::keep(StoredFrame frame)
{
    storedIds_.insert(frame.id);
    frames_.push_back(PlannedFrame{std::move(frame), nullptr, false, PlannedFrame::kNotJoined});
    return frames_.size() - 1;
}

std::size_t IdentityPlan::make(const NewReception& reception)
{
    StoredFrame frame{nextId_++, reception.timeMs, reception.timeMs, {}};
    ++newFrames_;
    frames_.push_back(PlannedFrame{std::move(frame), &reception, false, PlannedFrame::kNotJoined});
    return frames_.size() - 1;
}

void IdentityPlan::attach(std::size_t frame, const NewReception& reception)
{
    PlannedFrame& planned = frames_[frame];
    bool changed = AddStation(planned.frame.stations, station_);
    if (Earlier(reception.timeMs, planned.frame.timeMs)) {
        planned.frame.timeMs = reception.timeMs;
        changed = true;
    }
    if (Later(reception.timeMs, planned.frame.lastMs)) {
        planned.frame.lastMs = reception.timeMs;
        changed = true;
    }
    planned.changed = planned.changed || changed;
    receptions_.push_back(PlannedReception{frame, &reception});
}

} // namespace orvex::archive
