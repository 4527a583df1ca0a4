/*
 * Decides, one reception at a time, which stored frame it belongs to, and writes the result at
 * once. add looks for a frame by digest, origin or nearness in time, inserts one if there is none,
 * then stores the reception and widens the frame's time span and station list. A search by
 * nearness can itself change the archive, because it joins two frames that the reception connects.
 * Lookups read rows that earlier calls wrote, so receptions of one batch find each other through
 * the tables.
 */
#include "archive/sqlite_backend.h"

#include <algorithm>

namespace orvex::archive::sqlite {

// Looks up one frame by a digest passed as ?1. The SQL must select id, time_ms, stations and
// last_ms in that order, as the columns are read by position; only the first row is used.
std::optional<FrameRow> SqliteBackend::findFrame(
    std::unique_ptr<Statement>& cached, std::string_view sql, std::string_view key)
{
    Statement& select = statement(cached, sql);
    select.bindBlob(1, key);
    std::optional<FrameRow> row;
    if (select.step())
        row = FrameRow{select.integer(0), select.isNull(1) ? kNoTime : select.integer(1), std::string(select.text(2)),
            select.isNull(3) ? kNoTime : select.integer(3)};
    // The stations were copied into the row above, as the view from text() does not survive this
    // reset.
    select.reset();
    return row;
}

// A frame that is not a beacon, with the same bytes and a reception at most 10 s from this one;
// when the reception joins two such frames they become one. The frames of the same bytes are
// spans of receptions (from time_ms to last_ms) more than 10 s apart from each other, so only the
// two that start last before the reception's time + 10 s can be that near.
std::optional<FrameRow> SqliteBackend::findNearFrame(const NewReception& reception)
{
    // For a reception at 50000 ms the query takes frames starting by 60000, and the loop drops
    // those that ended before 40000. Spans 20000 to 42000 and 58000 to 70000 both pass, so the two
    // are joined. Untimed frames never match, because NULL <= ?2 is not true.
    Statement& select = statement(selectNear_,
        "SELECT id, last_ms FROM frames WHERE digest = ?1 AND kind NOT IN (0, 1) AND time_ms <= ?2 "
        "ORDER BY time_ms DESC LIMIT 2");
    select.bindBlob(1, DigestBytes(reception.digest)).bind(2, reception.timeMs + kSameFrameWindowMs);
    std::vector<std::int64_t> ids;
    while (select.step()) {
        if (!select.isNull(1) && select.integer(1) >= reception.timeMs - kSameFrameWindowMs)
            ids.push_back(select.integer(0));
    }
    select.reset();
    if (ids.empty())
        return std::nullopt;
    // mergeFrames keeps the first id, so sorting makes the lowest one survive; the query returned
    // them by start time instead.
    std::sort(ids.begin(), ids.end());
    return mergeFrames(std::move(ids));
}

// Joins frames into the first (oldest) of them: its receptions, earliest time and stations.
FrameRow SqliteBackend::mergeFrames(std::vector<std::int64_t> ids)
{
    // One statement serves every id, so it is reset before the next is bound. With a single id the
    // loop just loads the row and nothing is written.
    Statement& select = statement(selectFrameRow_, "SELECT id, time_ms, stations, last_ms FROM frames WHERE id = ?1");
    FrameRow kept;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        select.bind(1, ids[i]);
        if (!select.step()) {
            select.reset();
            continue;
        }
        const FrameRow row{ids[i], select.isNull(1) ? kNoTime : select.integer(1), std::string(select.text(2)),
            select.isNull(3) ? kNoTime : select.integer(3)};
        select.reset();
        if (i == 0) {
            kept = row;
            continue;
        }
        if (Earlier(row.timeMs, kept.timeMs))
            kept.timeMs = row.timeMs;
        if (Later(row.lastMs, kept.lastMs))
            kept.lastMs = row.lastMs;
        // Stations are one string separated by blanks. For "A B" the first find gives 1 and adds
        // "A"; the second finds nothing, min turns that into the length 3, "B" is added, and start
        // becomes 4, which ends the loop.
        for (std::size_t start = 0; start < row.stations.size();) {
            const std::size_t blank = std::min(row.stations.find(' ', start), row.stations.size());
            AddStation(kept.stations, std::string_view(row.stations).substr(start, blank - start));
            start = blank + 1;
        }
        // Receptions move before their frame is deleted, so none is left pointing at a row that is
        // gone.
        statement(moveReceptions_, "UPDATE receptions SET frame_id = ?1 WHERE frame_id = ?2").bind(1, kept.id).bind(2, ids[i]).run();
        statement(deleteFrame_, "DELETE FROM frames WHERE id = ?1").bind(1, ids[i]).run();
    }
    // The kept row was widened only in memory so far; one update stores the sum of all joins.
    if (ids.size() > 1)
        updateFrame(kept);
    return kept;
}

void SqliteBackend::updateFrame(const FrameRow& row)
{
    // Only what later receptions or a join can alter is written; digest, kind, origin and bytes
    // stay as inserted.
    statement(updateFrame_, "UPDATE frames SET time_ms = ?2, stations = ?3, last_ms = ?4 WHERE id = ?1")
        .bind(1, row.id)
        .bind(2, TimeOrNull(row.timeMs))
        .bindText(3, row.stations)
        .bind(4, TimeOrNull(row.lastMs))
        .run();
}

FrameRow SqliteBackend::insertFrame(const ReceptionBatch& batch, const NewReception& reception)
{
    // A new frame's span is a single instant, which is why ?3 fills both time_ms and last_ms
    // below. The id stays 0 until the insert has run.
    FrameRow row{0, reception.timeMs, {}, reception.timeMs};
    AddStation(row.stations, batch.station);
    Statement& insert = statement(insertFrame_,
        "INSERT INTO frames (digest, kind, time_ms, stations, origin, bytes, last_ms) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?3)");
    insert.bindBlob(1, DigestBytes(reception.digest))
        .bind(2, static_cast<std::int64_t>(reception.kind))
        .bind(3, TimeOrNull(reception.timeMs))
        .bindText(4, row.stations);
    // A beacon's frame carries no origin, so the lookup by origin in add cannot land on it; its
    // receptions still record theirs.
    if (reception.origin && !IsBeacon(reception.kind))
        insert.bindBlob(5, DigestBytes(*reception.origin));
    else
        insert.bindNull(5);
    insert.bindBlob(6, reception.bytes).run();
    // Must be read before insertReception runs, as that insert would replace the connection's last
    // row id.
    row.id = db_.lastInsertId();
    return row;
}

bool SqliteBackend::insertReception(const ReceptionBatch& batch, const NewReception& reception, std::int64_t frameId)
{
    Statement& insert = statement(insertReception_,
        "INSERT INTO receptions (frame_id, station, time_ms, live, source_path, source_offset, origin) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT DO NOTHING");
    insert.bind(1, frameId)
        .bindText(2, batch.station)
        .bind(3, TimeOrNull(reception.timeMs))
        .bind(4, std::int64_t{batch.live})
        .bindText(5, batch.sourcePath);
    if (reception.sourceOffset)
        insert.bind(6, static_cast<std::int64_t>(*reception.sourceOffset));
    else
        insert.bindNull(6);
    if (reception.origin)
        insert.bindBlob(7, DigestBytes(*reception.origin));
    else
        insert.bindNull(7);
    // A conflict with a stored reception inserts nothing and gives 0, which tells the caller that
    // it was a duplicate.
    return insert.run() == 1;
}

// A beacon is matched by digest whatever its time. Another frame without a time can be matched by
// origin alone, and without an origin either it always becomes a new frame. One with a time goes
// by digest and nearness.
void SqliteBackend::add(const ReceptionBatch& batch, const NewReception& reception, BatchOutcome& outcome)
{
    std::optional<FrameRow> frame;
    if (IsBeacon(reception.kind)) {
        frame = findFrame(selectBeacon_, "SELECT id, time_ms, stations, last_ms FROM frames WHERE digest = ?1 AND kind IN (0, 1)",
            DigestBytes(reception.digest));
    } else if (reception.timeMs == kNoTime) {
        if (reception.origin)
            frame = findFrame(
                selectOrigin_, "SELECT id, time_ms, stations, last_ms FROM frames WHERE origin = ?1", DigestBytes(*reception.origin));
    } else {
        frame = findNearFrame(reception);
    }
    if (!frame) {
        frame = insertFrame(batch, reception);
        ++outcome.newFrames;
        if (insertReception(batch, reception, frame->id))
            ++outcome.newReceptions;
        // insertFrame already stored this reception's time and station, so no update is needed.
        return;
    }
    // A duplicate reception adds nothing to the frame's times or stations, so those are left
    // alone.
    if (!insertReception(batch, reception, frame->id))
        return;
    ++outcome.newReceptions;
    bool changed = AddStation(frame->stations, batch.station);
    if (Earlier(reception.timeMs, frame->timeMs)) {
        frame->timeMs = reception.timeMs;
        changed = true;
    }
    if (Later(reception.timeMs, frame->lastMs)) {
        frame->lastMs = reception.timeMs;
        changed = true;
    }
    // Skips the write when the reception falls inside the known span and its station is listed
    // already.
    if (changed)
        updateFrame(*frame);
}

void SqliteBackend::addCheckpoint(const Checkpoint& checkpoint)
{
    // A checkpoint that conflicts with a stored one is dropped, so the first row keeps its import
    // time.
    statement(insertCheckpoint_,
        "INSERT INTO captures (bytes, digest, frames, path, station, imported_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
        "ON CONFLICT DO NOTHING")
        .bind(1, static_cast<std::int64_t>(checkpoint.bytes))
        .bindBlob(2, DigestBytes(checkpoint.digest))
        .bind(3, static_cast<std::int64_t>(checkpoint.frames))
        .bindText(4, checkpoint.path)
        .bindText(5, checkpoint.station)
        .bind(6, NowMs())
        .run();
}

} // namespace orvex::archive::sqlite
