#include "archive/postgres/sharing.h"

#include <climits>
#include <string>

namespace orvex::archive::postgres {

namespace {

// The key's columns are parameters $1 (station), $2 (server) and $3 (NORAD ID) of every statement.
Params KeyParams(const ShareKey& key)
{
    Params params;
    params.text(key.station).text(key.server).add(key.noradId);
    return params;
}

} // namespace

std::vector<PendingShare> PostgresSharing::pending(
    const ShareKey& key, const std::optional<SharePosition>& after, std::size_t limit)
{
    Params params = KeyParams(key);
    params.add(after ? after->timeMs : INT64_MIN).add(after ? after->receptionId : INT64_MIN);
    params.add(static_cast<std::int64_t>(std::min<std::size_t>(limit, INT64_MAX)));
    // Walks the station's receptions by time on receptions_station_time, from the position on; a
    // frame's bytes are read only for the receptions returned, not for those passed over.
    const Result rows = db_.execute(
        "SELECT r.id, r.time_ms, (SELECT bytes FROM frames WHERE id = r.frame_id), "
        "s.attempted_ms FROM receptions AS r LEFT JOIN shares AS s ON s.reception_id = r.id AND s.server = $2 "
        "AND s.norad_id = $3 "
        "WHERE r.station = $1 AND r.live < 2 AND r.time_ms >= $4 AND (r.time_ms > $4 OR r.id > $5) "
        "AND (s.state IS NULL OR s.state = 0) ORDER BY r.time_ms, r.id LIMIT $6",
        params);
    std::vector<PendingShare> found;
    for (int row = 0; row < rows.rows(); ++row) {
        PendingShare share;
        share.receptionId = rows.integer(row, 0);
        share.timeMs = rows.integer(row, 1);
        share.bytes = rows.bytes(row, 2);
        if (!rows.isNull(row, 3))
            share.attemptMs = rows.integer(row, 3);
        found.push_back(std::move(share));
    }
    return found;
}

bool PostgresSharing::recordAttempt(
    const ShareKey& key, std::int64_t receptionId, std::int64_t nowMs, std::int64_t staleBeforeMs)
{
    // One statement: of two sessions that try at once, the second waits for the first's row and
    // then sees its attempt, so that only one gets a row back.
    Params params = KeyParams(key);
    params.add(receptionId).add(nowMs).add(staleBeforeMs);
    const Result done
        = db_.execute("INSERT INTO shares AS s (reception_id, server, norad_id, state, attempted_ms) "
                      "SELECT id, $2, $3, 0, $5 FROM receptions WHERE id = $4 AND station = $1 AND live < 2 "
                      "AND time_ms IS NOT NULL "
                      "ON CONFLICT (reception_id, server, norad_id) DO UPDATE SET attempted_ms = EXCLUDED.attempted_ms "
                      "WHERE s.state = 0 AND (s.attempted_ms IS NULL OR s.attempted_ms <= $6) RETURNING 1",
            params);
    return done.rows() == 1;
}

void PostgresSharing::recordAnswer(const ShareKey& key, std::int64_t receptionId, const ShareRecord& answer)
{
    Params params = KeyParams(key);
    params.add(receptionId);
    if (answer.state == ShareState::Pending) {
        db_.execute("UPDATE shares SET attempted_ms = NULL WHERE reception_id = $4 AND server = $2 AND norad_id = $3 "
                    "AND state = 0 AND reception_id IN (SELECT id FROM receptions WHERE id = $4 AND station = $1 "
                    "AND live < 2)",
            params);
        return;
    }
    params.add(StoredShareState(answer.state)).add(answer.answeredMs);
    if (answer.state == ShareState::Refused)
        params.text(answer.reply);
    else
        params.null();
    // A final answer stays: a later one for the same reception changes nothing.
    db_.execute("INSERT INTO shares AS s (reception_id, server, norad_id, state, answered_ms, reply) "
                "SELECT id, $2, $3, $5, $6, $7::text FROM receptions WHERE id = $4 AND station = $1 "
                "AND live < 2 AND time_ms IS NOT NULL "
                "ON CONFLICT (reception_id, server, norad_id) DO UPDATE SET state = EXCLUDED.state, "
                "attempted_ms = NULL, answered_ms = EXCLUDED.answered_ms, reply = EXCLUDED.reply WHERE s.state = 0",
        params);
}

ShareCounts PostgresSharing::counts(const ShareKey& key)
{
    const Result row = db_.execute(
        "SELECT count(*) FILTER (WHERE r.time_ms IS NOT NULL AND (s.state IS NULL OR s.state = 0)), "
        "count(*) FILTER (WHERE r.time_ms IS NULL) FROM receptions AS r "
        "LEFT JOIN shares AS s ON s.reception_id = r.id AND s.server = $2 AND s.norad_id = $3 "
        "WHERE r.station = $1 AND r.live < 2",
        KeyParams(key));
    return {static_cast<std::uint64_t>(row.integer(0, 0)), static_cast<std::uint64_t>(row.integer(0, 1))};
}

std::optional<ShareRecord> PostgresSharing::record(const ShareKey& key, std::int64_t receptionId)
{
    Params params = KeyParams(key);
    params.add(receptionId);
    const Result rows = db_.execute("SELECT s.state, s.attempted_ms, s.answered_ms, s.reply FROM receptions AS r "
                                    "LEFT JOIN shares AS s ON s.reception_id = r.id AND s.server = $2 "
                                    "AND s.norad_id = $3 WHERE r.id = $4 AND r.station = $1 "
                                    "AND r.live < 2 AND r.time_ms IS NOT NULL",
        params);
    if (rows.rows() == 0)
        return std::nullopt;
    ShareRecord record;
    record.state = rows.isNull(0, 0) ? ShareState::Pending : ShareStateOf(rows.integer(0, 0));
    if (!rows.isNull(0, 1))
        record.attemptMs = rows.integer(0, 1);
    if (!rows.isNull(0, 2))
        record.answeredMs = rows.integer(0, 2);
    if (!rows.isNull(0, 3))
        record.reply = rows.bytes(0, 3);
    return record;
}

} // namespace orvex::archive::postgres
