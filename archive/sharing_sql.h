#pragma once

// The statements of the sharing state (SharingStore), the same in both backends. They are written
// with SQLite's placeholders, ?1 to ?7; PostgreSQL's sharing turns each into $1 to $7. Parameters
// 1 (station), 2 (server) and 3 (NORAD ID) are the key in every statement, 4 the reception or the
// time to go on from. The values stored for a state and for how a reception came are those of
// ShareState and kStoredPulled.
#include "archive/backend.h"

#include <string>
#include <string_view>

namespace orvex::archive {

namespace sharing_sql {

inline const std::string kPending = std::to_string(StoredShareState(ShareState::Pending));
// The station's own receptions: from a capture or live, not pulled from a server.
inline const std::string kOwnReception = "live < " + std::to_string(kStoredPulled);

} // namespace sharing_sql

// Gives the shares kept of receptions taken out to the receptions of station with the same frame
// and time (not pulled ones, which are never shared): one statement for each backend, which a
// batch of receptions runs after it wrote them, when the archive keeps any (kHasKeptShares).
inline constexpr const char* kHasKeptShares = "SELECT 1 FROM shares WHERE reception_id IS NULL LIMIT 1";
// Parameters 1 to 3 ("?1" or "$1" as placeholder writes them): the call sign, and the first and
// the last time of the batch's receptions, so that only the kept states of its span are looked at.
// indexedBy: SQLite's hint for the index of kept states, empty for PostgreSQL.
inline std::string GiveKeptSharesSql(std::string_view placeholder, std::string_view indexedBy)
{
    const std::string reception = "SELECT r.id FROM receptions AS r JOIN frames AS f ON f.id = r.frame_id "
                                  "WHERE r.station = "
        + std::string(placeholder) + "1 AND r." + sharing_sql::kOwnReception
        + " AND r.time_ms = shares.time_ms AND f.digest = shares.digest AND NOT EXISTS (SELECT 1 FROM shares AS o "
          "WHERE o.reception_id = r.id AND o.server = shares.server AND o.norad_id = shares.norad_id) "
          "ORDER BY r.id LIMIT 1";
    return "UPDATE shares " + std::string(indexedBy) + " SET reception_id = (" + reception
        + "), digest = NULL, time_ms = NULL WHERE reception_id IS NULL AND time_ms >= " + std::string(placeholder)
        + "2 AND time_ms <= " + std::string(placeholder) + "3 AND (" + reception + ") IS NOT NULL";
}

// Receptions waiting to be shared after the position (4: time, 5: reception), by time, at most 6.
// Walks the station's receptions by time on receptions_station_time, from the position on; a
// frame's bytes are read only for the receptions returned, not for those passed over.
inline const std::string kSelectPendingSql
    = "SELECT r.id, r.time_ms, (SELECT bytes FROM frames WHERE id = r.frame_id), s.attempted_ms "
      "FROM receptions AS r LEFT JOIN shares AS s ON s.reception_id = r.id AND s.server = ?2 AND s.norad_id = ?3 "
      "WHERE r.station = ?1 AND r."
    + sharing_sql::kOwnReception
    + " AND r.time_ms >= ?4 AND (r.time_ms > ?4 OR r.id > ?5) "
      "AND (s.state IS NULL OR s.state = "
    + sharing_sql::kPending + ") ORDER BY r.time_ms, r.id LIMIT ?6";

// An attempt on reception 4 at time 5, unless one that is not older than 6 is under way or the
// answer is final: one statement, so that the check and the write are one step for every writer.
// Changes one row when the attempt may go ahead.
inline const std::string kRecordAttemptSql
    = "INSERT INTO shares AS s (reception_id, server, norad_id, state, attempted_ms) "
      "SELECT id, ?2, ?3, "
    + sharing_sql::kPending + ", ?5 FROM receptions WHERE id = ?4 AND station = ?1 AND " + sharing_sql::kOwnReception
    + " AND time_ms IS NOT NULL "
      "ON CONFLICT (reception_id, server, norad_id) DO UPDATE SET attempted_ms = EXCLUDED.attempted_ms "
      "WHERE s.state = "
    + sharing_sql::kPending + " AND (s.attempted_ms IS NULL OR s.attempted_ms <= ?6)";

// Ends the attempt on reception 4 without an answer: it is pending again.
inline const std::string kCloseAttemptSql
    = "UPDATE shares SET attempted_ms = NULL WHERE reception_id = ?4 AND server = ?2 AND norad_id = ?3 "
      "AND state = "
    + sharing_sql::kPending + " AND reception_id IN (SELECT id FROM receptions WHERE id = ?4 AND station = ?1 AND "
    + sharing_sql::kOwnReception + ")";

// The final answer for reception 4: state 5 at time 6, with the reply 7 (NULL unless refused). A
// final answer stays: a later one for the same reception changes nothing.
inline const std::string kRecordFinalSql
    = "INSERT INTO shares AS s (reception_id, server, norad_id, state, answered_ms, reply) "
      "SELECT id, ?2, ?3, ?5, ?6, CAST(?7 AS TEXT) FROM receptions WHERE id = ?4 AND station = ?1 AND "
    + sharing_sql::kOwnReception
    + " AND time_ms IS NOT NULL "
      "ON CONFLICT (reception_id, server, norad_id) DO UPDATE SET state = EXCLUDED.state, attempted_ms = NULL, "
      "answered_ms = EXCLUDED.answered_ms, reply = EXCLUDED.reply WHERE s.state = "
    + sharing_sql::kPending;

// How many of the station's receptions are pending, and how many have no time (never shared).
inline const std::string kSelectCountsSql
    = "SELECT count(*) FILTER (WHERE r.time_ms IS NOT NULL AND (s.state IS NULL OR s.state = " + sharing_sql::kPending
    + ")), "
      "count(*) FILTER (WHERE r.time_ms IS NULL) FROM receptions AS r "
      "LEFT JOIN shares AS s ON s.reception_id = r.id AND s.server = ?2 AND s.norad_id = ?3 "
      "WHERE r.station = ?1 AND r."
    + sharing_sql::kOwnReception;

// The sharing state of reception 4: no row when it is not the station's own timed reception, NULLs
// when nothing was recorded for it yet.
inline const std::string kSelectRecordSql
    = "SELECT s.state, s.attempted_ms, s.answered_ms, s.reply FROM receptions AS r "
      "LEFT JOIN shares AS s ON s.reception_id = r.id AND s.server = ?2 AND s.norad_id = ?3 "
      "WHERE r.id = ?4 AND r.station = ?1 AND r."
    + sharing_sql::kOwnReception + " AND r.time_ms IS NOT NULL";

} // namespace orvex::archive
