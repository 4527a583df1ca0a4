#pragma once

namespace orvex::archive::sqlite {

// The archive's tables in SQLite; the PostgreSQL schema has the same tables and columns.
//  - frames: one row per frame, its bytes and their digest, a narrow integer key the indexes are
//    searched by (a beacon's BeaconIndexKey, another frame's DigestKey), kind (FrameKind's
//    value), earliest and latest reception time, the call signs that received it (sorted, one
//    blank between), and for a frame without a time that is not a beacon the capture content it
//    came from (origin);
//  - receptions: every reception of a frame, by station, with its own time and source (the
//    capture's path as given to the import, or the log of live reception, kept once in sources,
//    and the record's place in it); a reception with a time is one per frame, station and time,
//    one without per capture content;
//  - captures: every capture content imported, as far as it was imported (a checkpoint);
//  - shares: per reception, server and NORAD ID, the state of sharing it with a telemetry server:
//    state 0 pending (attempted_ms: an attempt without a recorded answer), 1 sent (answered_ms),
//    2 refused (answered_ms, reply). A reception without a row is pending. The final state of a
//    reception taken out of the archive stays, kept by its frame's digest and its time
//    (reception_id NULL), and goes to the reception of the same frame and time that an import
//    adds again: what was sent is never sent twice;
//  - pulls: per telemetry server and NORAD ID, the newest reception time pulled from it.
// receptions.live says how a reception came: 0 from a capture, 1 live, 2 pulled from a server
// (its address is the source).
inline constexpr const char* kSchema = R"sql(
CREATE TABLE archive_info (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE frames (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    digest_key INTEGER NOT NULL,
    digest BLOB NOT NULL,
    kind INTEGER NOT NULL,
    time_ms INTEGER,
    last_ms INTEGER,
    stations TEXT NOT NULL DEFAULT '',
    origin BLOB,
    bytes BLOB NOT NULL
);
-- A beacon is found by its key, any other frame by its key and time; the digest confirms. An
-- integer key costs a lookup and an insertion much less than the digest would. Writers to one
-- SQLite file take turns, so a beacon's bytes need no unique index to stay one frame (PostgreSQL
-- has one).
CREATE INDEX frames_beacon_key ON frames (digest_key) WHERE kind IN (0, 1);
CREATE INDEX frames_other_key ON frames (digest_key, time_ms) WHERE kind NOT IN (0, 1);
CREATE UNIQUE INDEX frames_origin ON frames (origin) WHERE origin IS NOT NULL;
-- One index by time serves the reads of every kind too: it holds the row id after the time, so
-- it gives frames by time and id. A second one by kind would cost every import as much as the
-- digest's does.
CREATE INDEX frames_time ON frames (time_ms);
-- Rows are never deleted: a source's id stays valid.
CREATE TABLE sources (id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE);
CREATE TABLE receptions (
    id INTEGER PRIMARY KEY,
    frame_id INTEGER NOT NULL REFERENCES frames (id),
    station TEXT NOT NULL,
    time_ms INTEGER,
    live INTEGER NOT NULL,
    source_id INTEGER NOT NULL,
    source_offset INTEGER,
    origin BLOB
);
-- One reception per frame, station and time; receptions without a time are never equal here.
CREATE UNIQUE INDEX receptions_timed ON receptions (frame_id, station, time_ms);
CREATE UNIQUE INDEX receptions_origin ON receptions (origin) WHERE origin IS NOT NULL;
CREATE INDEX receptions_station_time ON receptions (station, time_ms);
CREATE TABLE captures (
    id INTEGER PRIMARY KEY,
    bytes INTEGER NOT NULL,
    digest BLOB NOT NULL,
    frames INTEGER NOT NULL,
    path TEXT NOT NULL,
    station TEXT NOT NULL,
    imported_ms INTEGER NOT NULL,
    UNIQUE (bytes, digest)
);
CREATE TABLE shares (
    reception_id INTEGER,
    server TEXT NOT NULL,
    norad_id INTEGER NOT NULL,
    state INTEGER NOT NULL,
    attempted_ms INTEGER,
    answered_ms INTEGER,
    reply TEXT,
    digest BLOB,
    time_ms INTEGER,
    UNIQUE (reception_id, server, norad_id)
);
-- By time first: an import gives the kept states of its own span of time back, and finds them here.
CREATE INDEX shares_kept ON shares (time_ms, digest) WHERE reception_id IS NULL;
CREATE TABLE pulls (
    server TEXT NOT NULL,
    norad_id INTEGER NOT NULL,
    newest_ms INTEGER NOT NULL,
    PRIMARY KEY (server, norad_id)
) WITHOUT ROWID;
)sql";

// From schema version 1, whose sharing state had no server: what it held is kept under the
// empty server, which no sender uses.
inline constexpr const char* kUpgradeToVersion2 = R"sql(
ALTER TABLE shares RENAME TO shares_v1;
CREATE TABLE shares (
    reception_id INTEGER NOT NULL REFERENCES receptions (id),
    server TEXT NOT NULL,
    norad_id INTEGER NOT NULL,
    state INTEGER NOT NULL,
    attempted_ms INTEGER,
    answered_ms INTEGER,
    reply TEXT,
    PRIMARY KEY (reception_id, server, norad_id)
) WITHOUT ROWID;
INSERT INTO shares (reception_id, server, norad_id, state, attempted_ms, answered_ms, reply)
    SELECT reception_id, '', norad_id, state, attempted_ms, answered_ms, reply FROM shares_v1;
DROP TABLE shares_v1;
)sql";

// From schema version 3: no reception was pulled yet, so receptions.live holds 0 and 1 only.
inline constexpr const char* kUpgradeToVersion4 = R"sql(
CREATE TABLE pulls (
    server TEXT NOT NULL,
    norad_id INTEGER NOT NULL,
    newest_ms INTEGER NOT NULL,
    PRIMARY KEY (server, norad_id)
) WITHOUT ROWID;
)sql";

// From schema version 4 to 5: the sharing state of a reception taken out stays, so shares refer
// to receptions by no foreign key: they keep the frame's digest and the time.
inline constexpr const char* kUpgradeToVersion5 = R"sql(
ALTER TABLE shares RENAME TO shares_v4;
CREATE TABLE shares (
    reception_id INTEGER,
    server TEXT NOT NULL,
    norad_id INTEGER NOT NULL,
    state INTEGER NOT NULL,
    attempted_ms INTEGER,
    answered_ms INTEGER,
    reply TEXT,
    digest BLOB,
    time_ms INTEGER,
    UNIQUE (reception_id, server, norad_id)
);
-- By time first: an import gives the kept states of its own span of time back, and finds them here.
CREATE INDEX shares_kept ON shares (time_ms, digest) WHERE reception_id IS NULL;
INSERT INTO shares (reception_id, server, norad_id, state, attempted_ms, answered_ms, reply)
    SELECT reception_id, server, norad_id, state, attempted_ms, answered_ms, reply FROM shares_v4;
DROP TABLE shares_v4;
)sql";

} // namespace orvex::archive::sqlite
