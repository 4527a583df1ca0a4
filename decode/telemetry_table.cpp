#include "decode/telemetry_table.h"

#include "decode/beacon_row_reader.h"
#include "decode/capture_file.h"
#include "decode/reception_time.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

namespace orvex {

namespace {

// Below this many new frames a second thread costs more than it saves.
constexpr std::size_t kParallelFrames = 16384;

// Room made for a text field's text per row before reading: a call sign or a checksum in hex.
constexpr std::size_t kTypicalTextBytes = 8;

std::int64_t FrameTime(const FrameBytes& frame)
{
    if (!frame.hasTimeRecord)
        return kUnknownTime;
    return ReceptionMilliseconds(frame.timeRecord).value_or(kUnknownTime);
}

// Makes room for more elements: exactly on the first build, geometrically after, so that a table
// extended a few frames at a time, as a live capture grows, still costs linear time.
template <class List> void ReserveMore(List& list, std::size_t more)
{
    const std::size_t needed = list.size() + more;
    if (needed > list.capacity())
        list.reserve(std::max(needed, 2 * list.capacity()));
}

// The frames a table can take from a capture: every frame of an opened file, the unescaped ones
// of a capture held in memory.
std::size_t FramesOf(const CaptureData& data)
{
    return data.file ? data.file->index().size() : data.unescapedFrames.size();
}

// What one thread gathers beside the values it writes in place: the texts of each beacon column.
struct RangeParts
{
    std::vector<ColumnPart> trx;
    std::vector<ColumnPart> obc;
};

} // namespace

class TelemetryTableBuilder
{
public:
    static void Extend(TelemetryTable& table, const CaptureData& data)
    {
        const std::size_t first = table.kinds_.size();
        const std::size_t end = FramesOf(data);
        if (first >= end)
            return;
        std::array<std::size_t, kKindCount> rowsBefore{};
        for (std::size_t k = 0; k < kKindCount; ++k)
            rowsBefore[k] = Table(table, static_cast<FrameKind>(k)).frames.size();
        try {
            AddFrames(table, data, first, end);
            SizeColumns(table.trx_);
            SizeColumns(table.obc_);
            FillRows(
                table, data, first, end, rowsBefore[KindIndex(FrameKind::Trx)], rowsBefore[KindIndex(FrameKind::Obc)]);
        } catch (...) {
            // The rows added so far were not all written: the table goes back to what it was.
            table.kinds_.resize(first);
            table.rows_.resize(first);
            for (std::size_t k = 0; k < kKindCount; ++k)
                Truncate(Table(table, static_cast<FrameKind>(k)), rowsBefore[k]);
            throw;
        }
    }

    static KindTable& Table(TelemetryTable& table, FrameKind kind)
    {
        return const_cast<KindTable&>(std::as_const(table).table(kind));
    }

    static void Append(TelemetryTable& table, const TelemetryTable& other)
    {
        constexpr std::array kKinds{FrameKind::Trx, FrameKind::Obc, FrameKind::Message, FrameKind::NoPayload};
        std::array<std::size_t, kKinds.size()> rowsBefore{};
        for (std::size_t k = 0; k < kKinds.size(); ++k)
            rowsBefore[k] = Table(table, kKinds[k]).frames.size();
        const std::size_t framesBefore = table.kinds_.size();
        ReserveMore(table.kinds_, other.kinds_.size());
        table.kinds_.insert(table.kinds_.end(), other.kinds_.begin(), other.kinds_.end());
        ReserveMore(table.rows_, other.rows_.size());
        for (std::size_t i = 0; i < other.rows_.size(); ++i)
            table.rows_.push_back(static_cast<std::uint32_t>(other.rows_[i] + rowsBefore[KindIndex(other.kinds_[i])]));
        for (std::size_t k = 0; k < kKinds.size(); ++k)
            AppendRows(Table(table, kKinds[k]), other.table(kKinds[k]), framesBefore, rowsBefore[k]);
    }

private:
    static constexpr std::size_t kKindCount = 4;
    static std::size_t KindIndex(FrameKind kind) { return static_cast<std::size_t>(kind); }

    static void AppendRows(KindTable& rows, const KindTable& more, std::size_t framesBefore, std::size_t rowsBefore)
    {
        ReserveMore(rows.frames, more.frames.size());
        for (const std::size_t frame : more.frames)
            rows.frames.push_back(frame + framesBefore);
        ReserveMore(rows.timeMs, more.timeMs.size());
        rows.timeMs.insert(rows.timeMs.end(), more.timeMs.begin(), more.timeMs.end());
        for (std::size_t c = 0; c < rows.columns.size(); ++c)
            AppendColumn(rows.columns[c], more.columns[c], rowsBefore);
    }

    static void AppendColumn(TelemetryColumn& column, const TelemetryColumn& more, std::size_t rowsBefore)
    {
        ReserveMore(column.numbers_, more.numbers_.size());
        column.numbers_.insert(column.numbers_.end(), more.numbers_.begin(), more.numbers_.end());
        const std::uint32_t textsBefore = column.textEnds_.empty() ? 0 : column.textEnds_.back();
        ReserveMore(column.texts_, more.texts_.size());
        column.texts_.insert(column.texts_.end(), more.texts_.begin(), more.texts_.end());
        ReserveMore(column.textEnds_, more.textEnds_.size());
        for (const std::uint32_t end : more.textEnds_)
            column.textEnds_.push_back(end + textsBefore);
        for (const std::uint32_t row : more.oddRows_)
            column.oddRows_.push_back(static_cast<std::uint32_t>(row + rowsBefore));
    }

    // Gives every frame from first on its kind and its row; times and values come after. Runs on
    // one thread before the rows are read over two, so it writes through plain pointers.
    static void AddFrames(TelemetryTable& table, const CaptureData& data, std::size_t first, std::size_t end)
    {
        const std::size_t count = end - first;
        ReserveMore(table.kinds_, count);
        table.kinds_.resize(first + count);
        FrameKind* const kinds = table.kinds_.data() + first;
        std::size_t counts[kKindCount] = {};
        if (data.file) {
            const CaptureIndex& index = data.file->index();
            for (std::size_t i = 0; i < count; ++i)
                kinds[i] = index.kind(first + i);
        } else {
            for (std::size_t i = 0; i < count; ++i)
                kinds[i] = ClassifyPayload(data.PayloadText(first + i));
        }
        for (std::size_t i = 0; i < count; ++i)
            ++counts[KindIndex(kinds[i])];

        std::size_t nextRow[kKindCount];
        std::size_t* framesOut[kKindCount];
        for (std::size_t k = 0; k < kKindCount; ++k) {
            KindTable& rows = Table(table, static_cast<FrameKind>(k));
            nextRow[k] = rows.frames.size();
            ReserveMore(rows.frames, counts[k]);
            rows.frames.resize(nextRow[k] + counts[k]);
            framesOut[k] = rows.frames.data();
            ReserveMore(rows.timeMs, counts[k]);
            rows.timeMs.resize(nextRow[k] + counts[k]);
        }
        ReserveMore(table.rows_, count);
        table.rows_.resize(first + count);
        std::uint32_t* const rowsOut = table.rows_.data() + first;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t k = KindIndex(kinds[i]);
            rowsOut[i] = static_cast<std::uint32_t>(nextRow[k]);
            framesOut[k][nextRow[k]++] = first + i + 1;
        }
    }

    static void Truncate(KindTable& rows, std::size_t size)
    {
        rows.frames.resize(std::min(rows.frames.size(), size));
        rows.timeMs.resize(std::min(rows.timeMs.size(), size));
        for (TelemetryColumn& column : rows.columns) {
            column.numbers_.resize(std::min(column.numbers_.size(), size));
            column.textEnds_.resize(std::min(column.textEnds_.size(), size));
        }
    }

    // Every row gets its number, or its text's length, in place: the rows can so be read in any
    // order, by any thread.
    static void SizeColumns(KindTable& rows)
    {
        for (TelemetryColumn& column : rows.columns) {
            if (column.field().type != FieldValueType::Text)
                column.numbers_.resize(rows.frames.size());
            else
                column.textEnds_.resize(rows.frames.size());
        }
    }

    // Reads the frames from first on once, over two threads for a big capture, each reading its
    // half of the frames with a reader of its own.
    static void FillRows(TelemetryTable& table, const CaptureData& data, std::size_t first, std::size_t end,
        std::size_t trxRowsBefore, std::size_t obcRowsBefore)
    {
        const std::size_t middle = end - first >= kParallelFrames ? first + (end - first) / 2 : end;
        RangeParts firstPart{
            std::vector<ColumnPart>(table.trx_.columns.size()), std::vector<ColumnPart>(table.obc_.columns.size())};
        RangeParts secondPart = firstPart;
        std::exception_ptr secondError;
        std::thread second;
        if (middle < end) {
            try {
                second = std::thread([&] {
                    try {
                        ReadRange(table, data, middle, end, secondPart);
                    } catch (...) {
                        secondError = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                // No thread to be had: this one does it all.
            }
        }
        try {
            ReadRange(table, data, first, second.joinable() ? middle : end, firstPart);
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
        JoinParts(table.trx_, firstPart.trx, secondPart.trx, trxRowsBefore);
        JoinParts(table.obc_, firstPart.obc, secondPart.obc, obcRowsBefore);
    }

    // Gives frames first to end - 1 their reception time and, for beacons, their values.
    static void ReadRange(
        TelemetryTable& table, const CaptureData& data, std::size_t first, std::size_t end, RangeParts& parts)
    {
        FrameReader reader;
        const auto kinds = std::span(table.kinds_).subspan(first, end - first);
        const std::vector<FieldTarget> trxTargets
            = Targets(table.trx_, parts.trx, static_cast<std::size_t>(std::ranges::count(kinds, FrameKind::Trx)));
        const std::vector<FieldTarget> obcTargets
            = Targets(table.obc_, parts.obc, static_cast<std::size_t>(std::ranges::count(kinds, FrameKind::Obc)));
        for (std::size_t i = first; i < end; ++i) {
            const FrameBytes& frame = reader.read(data, i);
            const FrameKind kind = table.kinds_[i];
            const std::size_t row = table.rows_[i];
            Table(table, kind).timeMs[row] = FrameTime(frame);
            const std::string_view payload
                = frame.decoded.size() > kPayloadStart ? frame.decoded.substr(kPayloadStart) : std::string_view();
            if (kind == FrameKind::Trx)
                ReadBeaconRow(payload, 0, row, trxTargets);
            else if (kind == FrameKind::Obc)
                ReadBeaconRow(payload, kObcPrefix.size(), row, obcTargets);
        }
    }

    // rows: how many rows of the kind the range reads, to make room for their texts at once.
    static std::vector<FieldTarget> Targets(KindTable& rows, std::vector<ColumnPart>& parts, std::size_t rowCount)
    {
        std::vector<FieldTarget> targets;
        for (std::size_t c = 0; c < rows.columns.size(); ++c) {
            TelemetryColumn& column = rows.columns[c];
            if (column.field().type == FieldValueType::Text)
                parts[c].texts.reserve(rowCount * kTypicalTextBytes);
            targets.push_back({column.field().type, column.numbers_.data(), column.textEnds_.data(), &parts[c]});
        }
        return targets;
    }

    // Adds the texts and odd rows the two ranges gathered, and turns the text lengths written in
    // place from row rowsBefore on into where each row's text ends.
    static void JoinParts(KindTable& rows, const std::vector<ColumnPart>& first, const std::vector<ColumnPart>& second,
        std::size_t rowsBefore)
    {
        for (std::size_t c = 0; c < rows.columns.size(); ++c) {
            TelemetryColumn& column = rows.columns[c];
            for (const ColumnPart* part : {&first[c], &second[c]})
                column.oddRows_.insert(column.oddRows_.end(), part->oddRows.begin(), part->oddRows.end());
            if (column.field().type != FieldValueType::Text)
                continue;
            ReserveMore(column.texts_, first[c].texts.size() + second[c].texts.size());
            for (const ColumnPart* part : {&first[c], &second[c]})
                column.texts_.insert(column.texts_.end(), part->texts.begin(), part->texts.end());
            std::uint32_t end = rowsBefore == 0 ? 0 : column.textEnds_[rowsBefore - 1];
            for (std::size_t row = rowsBefore; row < column.textEnds_.size(); ++row) {
                end += column.textEnds_[row];
                column.textEnds_[row] = end;
            }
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

TelemetryTable::TelemetryTable(const CaptureData& data)
    : TelemetryTable()
{
    Extend(data);
}

void TelemetryTable::Extend(const CaptureData& data)
{
    TelemetryTableBuilder::Extend(*this, data);
}

void TelemetryTable::Append(const TelemetryTable& other)
{
    TelemetryTableBuilder::Append(*this, other);
}

std::string_view TelemetryTable::timeText(const CaptureData& data, std::size_t i) const
{
    const FrameBytes& frame = data.Frame(i);
    return frame.hasTimeRecord ? ReceptionTimeText(frame.timeRecord) : std::string_view();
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

std::string_view MessageText(const CaptureData& data, const KindTable& messages, std::size_t row)
{
    return data.PayloadText(messages.frames[row] - 1);
}

} // namespace orvex
