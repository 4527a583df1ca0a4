#pragma once

#include "decode/beacon_fields.h" // BeaconField, FieldValueType, FrameKind, ClassifyPayload
#include "decode/beacon_row_reader.h" // kNoNumber
#include "decode/capture_data.h"
#include "decode/huge_page_allocator.h"
#include "decode/reception_time.h" // kUnknownTime
#include "decode/telemetry.h" // FieldConversion
#include "decode/telemetry_row.h"
#include "decode/telemetry_text.h" // AppendHundredths, AppendIsoTime

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

class TelemetryTableBuilder;

// One field's values over the rows of a KindTable.
class TelemetryColumn
{
public:
    explicit TelemetryColumn(const BeaconField& field)
        : field_(&field)
    {
    }

    const BeaconField& field() const { return *field_; }
    std::size_t size() const { return field_->type == FieldValueType::Text ? textEnds_.size() : numbers_.size(); }
    // Returns whether the row holds a value: false when the field is missing or not a number.
    bool has(std::size_t row) const
    {
        if (field_->type == FieldValueType::Text)
            return !isOddRow(row);
        return numbers_[row] != kNoNumber || isOddRow(row);
    }
    // Returns an Integer field's value, an Rssi field's dBm, a Hundredths field's hundredths
    // of a degree Celsius. Only for rows that has().
    std::int64_t number(std::size_t row) const { return numbers_[row]; }
    // Returns a Text field's text as received (Windows-1252). Only for rows that has().
    std::string_view text(std::size_t row) const
    {
        const std::uint32_t start = row == 0 ? 0 : textEnds_[row - 1];
        return std::string_view(texts_.data() + start, textEnds_[row] - start);
    }

private:
    friend class TelemetryTableBuilder;

    bool isOddRow(std::size_t row) const
    {
        return !oddRows_.empty() && std::binary_search(oddRows_.begin(), oddRows_.end(), row);
    }

    const BeaconField* field_;
    // Number fields: one value per row (every value fits 32 bits), kNoNumber where none.
    UnfilledVector<std::int32_t> numbers_;
    // Text fields: the rows' texts back to back, and where each row's text ends.
    LargeVector<char> texts_;
    UnfilledVector<std::uint32_t> textEnds_;
    // The rows, sorted, where has() is the other way round than the storage alone says: a
    // number field's rows holding -2147483648 itself, a text field's rows that lack the field.
    // Both are rare, so this costs nothing for a normal capture.
    std::vector<std::uint32_t> oddRows_;
};

// The frames of one kind, one row per frame, in file order.
struct KindTable
{
    FrameKind kind = FrameKind::Trx;
    LargeVector<std::size_t> frames; // 1-based frame numbers, as in the selector
    UnfilledVector<std::int64_t> timeMs; // ms since 1970-01-01 UTC, or kUnknownTime
    std::vector<TelemetryColumn> columns; // one per beacon field; empty for messages and no_payload
};

// The values of every satellite frame of a capture over time, built from its frames: an opened
// file is read once more, over two threads for a big capture. Text cells of messages and the
// text-form reception times are not copied: they are read from the CaptureData when asked.
// Built on request only.
class TelemetryTable
{
public:
    TelemetryTable();
    // Builds the rows of every satellite frame of data (UnescapeFrames done). Throws
    // CaptureChanged when an opened file no longer holds a frame as it did.
    explicit TelemetryTable(const CaptureData& data);
    // Adds rows for the frames data has gained since the table was built or last extended,
    // as a live capture grows. data is the same capture, only longer; for another capture build
    // a new table.
    void Extend(const CaptureData& data);
    // Adds the rows of other after this table's, as if other's frames followed this table's
    // frames in one capture: frame numbers and rows go on from this table's. A table can so be
    // built a part at a time from frames that are no one capture (the station archive, read a
    // batch at a time), without holding all their bytes at once.
    void Append(const TelemetryTable& other);

    // Number of frames in the table.
    std::size_t frameCount() const { return kinds_.size(); }
    // Kind, and row in that kind's table, of frame i (0-based).
    FrameKind kind(std::size_t i) const { return kinds_[i]; }
    std::size_t row(std::size_t i) const { return rows_[i]; }
    // Reception time of frame i (0-based) in ms since 1970 UTC, or kUnknownTime.
    std::int64_t timeMs(std::size_t i) const { return table(kind(i)).timeMs[row(i)]; }
    // The text-form reception time of frame i (its first 27 bytes, Windows-1252), empty when
    // the frame's time is not in the text form. Read from data, valid as CaptureData::Frame's.
    std::string_view timeText(const CaptureData& data, std::size_t i) const;

    const KindTable& trx() const { return trx_; }
    const KindTable& obc() const { return obc_; }
    const KindTable& messages() const { return messages_; }
    // Trx, Obc or Message; NoPayload gives the frames without payload (no columns).
    const KindTable& table(FrameKind kind) const;

private:
    friend class TelemetryTableBuilder;

    KindTable trx_;
    KindTable obc_;
    KindTable messages_;
    KindTable noPayload_;
    LargeVector<FrameKind> kinds_;
    LargeVector<std::uint32_t> rows_;
};

// Returns a message row's text (the payload of that frame, Windows-1252), valid as
// CaptureData::Frame's.
std::string_view MessageText(const CaptureData& data, const KindTable& messages, std::size_t row);

// The cells of one row, as TableRow fills them.
using RowCells = std::array<FieldCell, kMostBeaconFields>;

// Returns a row of one kind's table as the CSV and JSON writers take it, its cells kept in cells.
// The frame is read from data for a message's text, or with wholeFrame for its bytes and its
// text-form time too; what is read is valid as CaptureData::Frame's result.
TelemetryRow TableRow(const CaptureData& data, const TelemetryTable& table, FrameKind kind, std::size_t row,
    RowCells& cells, bool wholeFrame);

// Returns the CSV header row of a kind ("frame,time_utc,..." or with "capture," first), LF-ended.
std::string CsvHeader(FrameKind kind, bool withCaptureColumn);

// Appends the CSV rows (RFC 4180, UTF-8, LF) of one kind's frames. capture is the value of the
// first "capture" column, or nullptr for no such column. The window's "Save as CSV…" writes
// CsvHeader + these rows: the same bytes as `orvex-decode --csv KIND FILE`.
void AppendCsvRows(const CaptureData& data, const TelemetryTable& table, FrameKind kind, const std::string* capture,
    std::string& out);

// Returns the first cell of a CSV row with the capture column ("pass.kss," quoted as needed).
std::string CsvCaptureCell(const std::string& capture);

// Appends one CSV row: captureCell (CsvCaptureCell, or empty for no capture column), the frame
// number, the time and the kind's cells, LF-ended. drain as below.
void AppendCsvRow(
    const TelemetryRow& row, std::string_view captureCell, std::string& out, const OutputDrain& drain = {});

// Appends the CSV rows firstRow to endRow - 1 of one kind's frames, as AppendCsvRows does, so a
// big table can be written a piece at a time; drain, when given, takes the output piece by piece
// (see OutputDrain).
void AppendCsvRows(const CaptureData& data, const TelemetryTable& table, FrameKind kind, const std::string* capture,
    std::size_t firstRow, std::size_t endRow, std::string& out, const OutputDrain& drain = {});

} // namespace orvex
