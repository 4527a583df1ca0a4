#pragma once


#include "decode/capture_data.h"
#include "decode/telemetry.h" // FieldConversion

#include <cstdint>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// What a beacon field's value is in the telemetry table.
enum class FieldValueType : std::uint8_t {
    Integer,    // a whole number through ParseInteger: uptimes (s), counts, states, mV
    Hundredths, // a temperature: the field read as an integer of hundredths of a degree Celsius
    Rssi,       // the receiver value n, kept as dBm: n / 2 - 134, truncating as the label does
    Text,       // as received, Windows-1252 (call sign, CRC)
};

// One beacon field, described once for calcula's label and for the telemetry table.
struct BeaconField
{
    std::string_view column;      // CSV/JSON column name, e.g. "battery_mV"
    std::string_view labelBefore; // label text before the value, Windows-1252
    FieldConversion conversion;   // how the label shows the value
    std::string_view labelAfter;  // label text after the value, Windows-1252 (" mV", " \xB0C")
    FieldValueType type;
    std::string_view unit;        // unit for headings and axes, UTF-8: "s", "°C", "mV", "dBm", "512 B", "" for none
    int slot;                     // the display slot LabelN the label goes to
};

// The twelve TRX beacon fields in payload order (Label7 to Label18).
std::span<const BeaconField> TrxBeaconFields();
// The fifteen OBC beacon fields after the "OBC," prefix, in payload order (Label7 to Label21).
std::span<const BeaconField> ObcBeaconFields();

enum class FrameKind : std::uint8_t { Trx, Obc, Message, NoPayload };

// Returns "trx", "obc", "message" or "no_payload".
std::string_view FrameKindName(FrameKind kind);

// Returns the kind of a frame from its payload (unescaped bytes from 16 on), by calcula's rules.
FrameKind ClassifyPayload(std::string_view payload);

// A reception time that is unknown or only in the text form.
inline constexpr std::int64_t kUnknownTime = std::numeric_limits<std::int64_t>::min();

// One field's values over the rows of a KindTable.
class TelemetryColumn
{
public:
    const BeaconField& field() const;
    std::size_t size() const;
    // Returns whether the row holds a value: false when the field is missing or not a number.
    bool has(std::size_t row) const;
    // Returns an Integer field's value, an Rssi field's dBm, a Hundredths field's hundredths
    // of a degree Celsius. Only for rows that has().
    std::int64_t number(std::size_t row) const;
    // Returns a Text field's text as received (Windows-1252). Only for rows that has().
    std::string_view text(std::size_t row) const;
    // ... private storage of the core's choosing (arrays, not one object per row)
};

// The frames of one kind, one row per frame, in file order.
struct KindTable
{
    FrameKind kind = FrameKind::Trx;
    std::vector<std::size_t> frames;      // 1-based frame numbers, as in the selector
    std::vector<std::int64_t> timeMs;     // ms since 1970-01-01 UTC, or kUnknownTime
    std::vector<TelemetryColumn> columns; // one per beacon field; empty for messages and no_payload
};

// The values of every satellite frame of a capture over time, built from its unescaped frames.
// Text cells of messages are not copied: they are read from the TCaptureData when asked.
class TelemetryTable
{
public:
    TelemetryTable() = default;
    // Builds the rows of every satellite frame of data (UnescapeFrames done).
    explicit TelemetryTable(const TCaptureData& data);
    // Adds rows for the frames data has gained since the table was built or last extended,
    // as a live capture grows.
    void Extend(const TCaptureData& data);

    // Number of frames in the table.
    std::size_t frameCount() const;
    // Kind, and row in that kind's table, of frame i (0-based).
    FrameKind kind(std::size_t i) const;
    std::size_t row(std::size_t i) const;
    // Reception time of frame i (0-based) in ms since 1970 UTC, or kUnknownTime.
    std::int64_t timeMs(std::size_t i) const;
    // The text-form reception time of frame i (its first 27 bytes, Windows-1252), empty when
    // the frame's time is not in the text form.
    std::string_view timeText(const TCaptureData& data, std::size_t i) const;

    const KindTable& trx() const;
    const KindTable& obc() const;
    const KindTable& messages() const;
    const KindTable& table(FrameKind kind) const; // Trx, Obc or Message
};

// Returns a message row's text (the payload of that frame, Windows-1252).
std::string_view MessageText(const TCaptureData& data, const KindTable& messages, std::size_t row);

// Appends hundredths with exactly two decimals and a '.' whatever the locale: 2350 "23.50",
// -512 "-5.12", 5 "0.05", -5 "-0.05".
void AppendHundredths(std::int64_t hundredths, std::string& out);

// Appends ISO 8601 UTC with milliseconds: "2022-04-23T12:34:58.258Z".
void AppendIsoTime(std::int64_t milliseconds, std::string& out);

// Returns the CSV header row of a kind ("frame,time_utc,..." or with "capture," first), LF-ended.
std::string CsvHeader(FrameKind kind, bool withCaptureColumn);

// Appends the CSV rows (RFC 4180, UTF-8, LF) of one kind's frames. capture is the value of the
// first "capture" column, or nullptr for no such column. The window's "Save as CSV…" writes
// CsvHeader + these rows: the same bytes as `orvex-decode --csv KIND FILE`.
void AppendCsvRows(const TCaptureData& data, const TelemetryTable& table, FrameKind kind,
                   const std::string* capture, std::string& out);

} // namespace orvex
