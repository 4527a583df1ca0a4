#include "decode/telemetry_table.h"

#include "decode/integer_text.h"
#include "decode/reception_time.h"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace orvex {

namespace {

// Below this many new rows of a beacon kind a second thread costs more than it saves.
constexpr std::size_t kParallelRows = 16384;

// Returns the integer a field spells, as ParseInteger reads it. Almost every field is a short
// decimal number: those are read here, the table being built over millions of fields, and every
// other form is left to ParseInteger.
std::optional<std::int32_t> FieldInteger(std::string_view field)
{
    const bool negative = field.starts_with('-');
    const std::size_t digits = field.size() - (negative ? 1 : 0);
    if (digits == 0 || digits > 9) // nine digits cannot overflow
        return ParseInteger(field);
    std::int32_t value = 0;
    for (std::size_t i = negative ? 1 : 0; i < field.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(field[i]) - unsigned{'0'};
        if (digit > 9)
            return ParseInteger(field);
        value = value * 10 + static_cast<std::int32_t>(digit);
    }
    return negative ? -value : value;
}

std::int64_t FrameTime(const TCaptureData& data, std::size_t frame)
{
    if (frame >= data.FrameTimeRecord.size() || data.FrameTimeRecord[frame] == kNoTimeRecord)
        return kUnknownTime;
    return ReceptionMilliseconds(data.TimeLines[data.FrameTimeRecord[frame]]).value_or(kUnknownTime);
}

// What one thread gathers for one column beside the numbers it writes in place: texts, and the
// rows with the has() rule turned round. Joined to the column in row order afterwards.
struct ColumnPart
{
    std::string texts;
    std::vector<std::uint32_t> lengths;
    std::vector<std::uint32_t> oddRows;
};

} // namespace

class TelemetryTableBuilder
{
public:
    static void Extend(TelemetryTable& table, const TCaptureData& data)
    {
        const std::size_t first = table.kinds_.size();
        const std::size_t trxRows = table.trx_.frames.size();
        const std::size_t obcRows = table.obc_.frames.size();
        AddFrames(table, data, first);
        FillBeaconRows(table.trx_, data, 0, trxRows);
        FillBeaconRows(table.obc_, data, kObcPrefix.size(), obcRows);
    }

    static KindTable& Table(TelemetryTable& table, FrameKind kind)
    {
        return const_cast<KindTable&>(std::as_const(table).table(kind));
    }

private:
    // Gives every frame from first on its kind, its row and its reception time.
    static void AddFrames(TelemetryTable& table, const TCaptureData& data, std::size_t first)
    {
        const std::size_t end = data.DecodedLines.size();
        if (first >= end)
            return;
        std::size_t counts[4] = {};
        table.kinds_.reserve(end);
        for (std::size_t i = first; i < end; ++i) {
            const FrameKind kind = ClassifyPayload(data.PayloadText(i));
            table.kinds_.push_back(kind);
            ++counts[static_cast<std::size_t>(kind)];
        }
        for (const FrameKind kind : {FrameKind::Trx, FrameKind::Obc, FrameKind::Message, FrameKind::NoPayload}) {
            KindTable& rows = Table(table, kind);
            rows.frames.reserve(rows.frames.size() + counts[static_cast<std::size_t>(kind)]);
            rows.timeMs.reserve(rows.timeMs.size() + counts[static_cast<std::size_t>(kind)]);
        }
        table.rows_.reserve(end);
        for (std::size_t i = first; i < end; ++i) {
            KindTable& rows = Table(table, table.kinds_[i]);
            table.rows_.push_back(static_cast<std::uint32_t>(rows.frames.size()));
            rows.frames.push_back(i + 1);
            rows.timeMs.push_back(FrameTime(data, i));
        }
    }

    // Reads the fields of the rows from firstRow on, over two threads for a big capture.
    static void FillBeaconRows(KindTable& rows, const TCaptureData& data, std::size_t skip, std::size_t firstRow)
    {
        const std::size_t endRow = rows.frames.size();
        if (firstRow >= endRow)
            return;
        for (TelemetryColumn& column : rows.columns) {
            if (column.field().type != FieldValueType::Text)
                column.numbers_.resize(endRow);
        }
        const std::size_t middle = endRow - firstRow >= kParallelRows ? firstRow + (endRow - firstRow) / 2 : endRow;
        std::vector<ColumnPart> firstPart(rows.columns.size());
        std::vector<ColumnPart> secondPart(rows.columns.size());
        std::exception_ptr secondError;
        std::thread second;
        if (middle < endRow) {
            try {
                second = std::thread([&] {
                    try {
                        FillRows(rows, data, skip, middle, endRow, secondPart);
                    } catch (...) {
                        secondError = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                // No thread to be had: this one does it all.
            }
        }
        try {
            FillRows(rows, data, skip, firstRow, second.joinable() ? middle : endRow, firstPart);
        } catch (...) {
            if (second.joinable())
                second.join();
            throw;
        }
        if (second.joinable()) {
            second.join();
            if (secondError)
                std::rethrow_exception(secondError);
        }
        for (std::size_t c = 0; c < rows.columns.size(); ++c) {
            JoinPart(firstPart[c], rows.columns[c]);
            JoinPart(secondPart[c], rows.columns[c]);
        }
    }

    // Reads the beacon fields of rows firstRow to endRow - 1 as calcula scans them: comma fields
    // after skip bytes, the last taking the rest; the fields after a payload's end are missing.
    static void FillRows(KindTable& rows, const TCaptureData& data, std::size_t skip, std::size_t firstRow,
        std::size_t endRow, std::vector<ColumnPart>& parts)
    {
        const std::size_t fieldCount = rows.columns.size();
        for (std::size_t row = firstRow; row < endRow; ++row) {
            const std::string_view payload = data.PayloadText(rows.frames[row] - 1);
            std::size_t cursor = skip;
            std::size_t i = 0;
            for (; i < fieldCount; ++i) {
                const std::string_view rest = cursor < payload.size() ? payload.substr(cursor) : std::string_view();
                const std::size_t comma = i + 1 == fieldCount ? std::string_view::npos : rest.find(',');
                Store(rest.substr(0, comma), row, rows.columns[i], parts[i]);
                if (comma == std::string_view::npos)
                    break;
                cursor += comma + 1;
            }
            for (++i; i < fieldCount; ++i)
                StoreMissing(row, rows.columns[i], parts[i]);
        }
    }

    static void Store(std::string_view field, std::size_t row, TelemetryColumn& column, ColumnPart& part)
    {
        const FieldValueType type = column.field().type;
        if (type == FieldValueType::Text) {
            part.texts.append(field);
            part.lengths.push_back(static_cast<std::uint32_t>(field.size()));
            return;
        }
        const auto value = FieldInteger(field);
        if (!value) {
            column.numbers_[row] = TelemetryColumn::kNoNumber;
            return;
        }
        // n / 2 - 134 stays far inside 32 bits for every 32-bit n.
        const std::int32_t number = type == FieldValueType::Rssi ? *value / 2 - 134 : *value;
        column.numbers_[row] = number;
        if (number == TelemetryColumn::kNoNumber)
            part.oddRows.push_back(static_cast<std::uint32_t>(row));
    }

    static void StoreMissing(std::size_t row, TelemetryColumn& column, ColumnPart& part)
    {
        if (column.field().type == FieldValueType::Text) {
            part.lengths.push_back(0);
            part.oddRows.push_back(static_cast<std::uint32_t>(row));
        } else {
            column.numbers_[row] = TelemetryColumn::kNoNumber;
        }
    }

    static void JoinPart(const ColumnPart& part, TelemetryColumn& column)
    {
        column.oddRows_.insert(column.oddRows_.end(), part.oddRows.begin(), part.oddRows.end());
        if (part.lengths.empty())
            return;
        column.texts_.append(part.texts);
        column.textEnds_.reserve(column.textEnds_.size() + part.lengths.size());
        std::uint32_t end = column.textEnds_.empty() ? 0 : column.textEnds_.back();
        for (const std::uint32_t length : part.lengths) {
            end += length;
            column.textEnds_.push_back(end);
        }
    }
};

namespace {

std::vector<TelemetryColumn> ColumnsOf(std::span<const BeaconField> fields)
{
    return std::vector<TelemetryColumn>(fields.begin(), fields.end());
}

} // namespace

TelemetryTable::TelemetryTable()
    : trx_{FrameKind::Trx, {}, {}, ColumnsOf(TrxBeaconFields())}
    , obc_{FrameKind::Obc, {}, {}, ColumnsOf(ObcBeaconFields())}
    , messages_{FrameKind::Message, {}, {}, {}}
    , noPayload_{FrameKind::NoPayload, {}, {}, {}}
{
}

TelemetryTable::TelemetryTable(const TCaptureData& data)
    : TelemetryTable()
{
    Extend(data);
}

void TelemetryTable::Extend(const TCaptureData& data)
{
    TelemetryTableBuilder::Extend(*this, data);
}

std::string_view TelemetryTable::timeText(const TCaptureData& data, std::size_t i) const
{
    if (i >= data.FrameTimeRecord.size() || data.FrameTimeRecord[i] == kNoTimeRecord)
        return {};
    return ReceptionTimeText(data.TimeLines[data.FrameTimeRecord[i]]);
}

const KindTable& TelemetryTable::table(FrameKind kind) const
{
    switch (kind) {
    case FrameKind::Trx:
        return trx_;
    case FrameKind::Obc:
        return obc_;
    case FrameKind::Message:
        return messages_;
    case FrameKind::NoPayload:
        break;
    }
    return noPayload_;
}

std::string_view MessageText(const TCaptureData& data, const KindTable& messages, std::size_t row)
{
    return data.PayloadText(messages.frames[row] - 1);
}

} // namespace orvex
