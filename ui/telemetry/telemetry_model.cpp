/*
 * Presents the frames of one kind to a Qt view as a table, taken from a capture or from a station
 * archive. setTable and setArchive swap the source inside a model reset, and rowsAppended
 * announces growth. A view's request enters through data, where columnAt turns the column number
 * into a meaning and displayText or rawValue reads the core's arrays. The row count is cached in
 * m_rows, which is 0 without a table, so the cell readers use kindTable unchecked.
 */
#include "ui/telemetry/telemetry_model.h"

#include "decode/errors.h"
#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/telemetry_text.h"
#include "ui/windows1252_text.h"

#include <algorithm>
#include <limits>

namespace orvex::ui {

namespace {

// The columns before the fields: frame and time of a capture, time and stations of an archive.
constexpr int kFixedColumns = 2;

constexpr auto kMissingTip = "missing or not a number";

} // namespace

TelemetryModel::TelemetryModel(FrameKind kind, QObject* parent)
    : QAbstractTableModel(parent)
    , m_kind(kind)
{
}

// The source pointers and the row count change together inside the reset, so that a view does not
// see one source with the other's rows. A table needs its data too: frameText dereferences m_data
// for messages and text-form times.
void TelemetryModel::setTable(const CaptureData* data, const TelemetryTable* table)
{
    beginResetModel();
    m_data = data;
    m_table = table;
    m_archive = nullptr;
    m_rows = tableRows();
    endResetModel();
}

void TelemetryModel::setArchive(const ArchiveSnapshot* snapshot)
{
    beginResetModel();
    m_data = nullptr;
    m_table = snapshot == nullptr ? nullptr : &snapshot->table;
    m_archive = snapshot;
    m_rows = tableRows();
    endResetModel();
}

void TelemetryModel::rowsAppended()
{
    const int rows = tableRows();
    if (rows <= m_rows)
        return;
    // Qt takes the last new row inclusively: growing from 10 rows to 13 announces rows 10 to 12.
    // m_rows must change after this call, as the view still counts on the old number until then.
    beginInsertRows({}, m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

const KindTable* TelemetryModel::kindTable() const
{
    return m_table == nullptr ? nullptr : &m_table->table(m_kind);
}

int TelemetryModel::tableRows() const
{
    const KindTable* rows = kindTable();
    // A view counts rows in int; frames past that cannot be shown.
    constexpr std::size_t kMostRows = std::numeric_limits<int>::max();
    return rows == nullptr ? 0 : static_cast<int>(std::min(rows->frames.size(), kMostRows));
}

// The row must lie from 0 to rowCount() - 1; neither it nor the presence of a table is checked
// here.
std::size_t TelemetryModel::frameAt(int row) const
{
    return kindTable()->frames[static_cast<std::size_t>(row)];
}

TelemetryModel::Column TelemetryModel::columnAt(int column, int* field) const
{
    // Column 5 gives Field with index 3, for a capture and an archive alike. The index is written
    // for Field alone, so callers start it at 0.
    if (column >= kFixedColumns) {
        if (field != nullptr)
            *field = column - kFixedColumns;
        return Column::Field;
    }
    if (m_archive != nullptr)
        return column == 0 ? Column::Time : Column::Stations;
    return column == 0 ? Column::Frame : Column::Time;
}

int TelemetryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TelemetryModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (m_kind == FrameKind::Message)
        return kFixedColumns + 1;
    const auto fields = m_kind == FrameKind::Trx ? TrxBeaconFields() : ObcBeaconFields();
    return kFixedColumns + static_cast<int>(fields.size());
}

QVariant TelemetryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range go to Qt's default, which numbers them from 1. The
    // bound also keeps the field index used below within the kind's fields.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const bool display = role == Qt::DisplayRole;
    int field = 0;
    switch (columnAt(section, &field)) {
    case Column::Frame:
        return display ? QStringLiteral("frame") : QStringLiteral("frame number, as in the main window");
    case Column::Time:
        return display ? QStringLiteral("time (UTC)") : QStringLiteral("time_utc: reception time");
    case Column::Stations:
        return display ? QStringLiteral("stations") : QStringLiteral("stations: the call signs that received it");
    case Column::Field:
        break;
    }
    if (m_kind == FrameKind::Message)
        return display ? QStringLiteral("text") : QStringLiteral("text: the message as received");
    const auto fields = m_kind == FrameKind::Trx ? TrxBeaconFields() : ObcBeaconFields();
    const BeaconField& beaconField = fields[static_cast<std::size_t>(field)];
    if (display)
        return FieldHeading(beaconField);
    // The CSV's column name, for those who script on the saved file.
    return QString::fromUtf8(beaconField.column.data(), static_cast<qsizetype>(beaconField.column.size()));
}

QVariant TelemetryModel::data(const QModelIndex& index, int role) const
{
    // The cell readers depend on this check: a row below m_rows means that a table is set, and a
    // column below columnCount() gives a valid field index.
    if (!index.isValid() || index.row() >= m_rows || index.column() >= columnCount())
        return {};
    int field = 0;
    // Items in braces are evaluated from left to right, so columnAt has filled field before the
    // third item reads it. Cell's members must keep this order.
    const Cell cell{
        static_cast<std::size_t>(index.row()), columnAt(index.column(), &field), static_cast<std::size_t>(field)};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(cell);
    case kValueRole:
        return rawValue(cell);
    case Qt::TextAlignmentRole:
        if (cell.column == Column::Time || cell.column == Column::Stations
            || (m_kind == FrameKind::Message && cell.column == Column::Field))
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        if (cell.column == Column::Field && m_kind != FrameKind::Message
            && !kindTable()->columns[cell.field].has(cell.row))
            return QString::fromLatin1(kMissingTip);
        return {};
    default:
        return {};
    }
}

QVariant TelemetryModel::displayText(const Cell& cell) const
{
    const KindTable& rows = *kindTable();
    const std::size_t r = cell.row;
    switch (cell.column) {
    case Column::Frame:
        return QString::number(rows.frames[r]);
    case Column::Time:
        if (rows.timeMs[r] != kUnknownTime)
            return IsoTimeText(rows.timeMs[r]);
        // The archive keeps no time stamp in the text form.
        return m_data == nullptr ? QString() : frameText(r, /*time=*/true);
    case Column::Stations: {
        // Frame numbers count from 1 and this lookup from 0, so frame 1 asks for entry 0. columnAt
        // returns Stations only while an archive is set, so m_archive is not null here.
        const std::string_view stations = m_archive->stationsOf(rows.frames[r] - 1);
        return QString::fromUtf8(stations.data(), static_cast<qsizetype>(stations.size()));
    }
    case Column::Field:
        break;
    }
    if (m_kind == FrameKind::Message)
        return m_archive != nullptr ? FromWindows1252(m_archive->messages[r]) : frameText(r, /*time=*/false);
    return CellText(rows.columns[cell.field], r);
}

QVariant TelemetryModel::frameText(std::size_t r, bool time) const
{
    const KindTable& rows = *kindTable();
    // A CaptureError must not travel up through the view that asked for the cell, so it ends here
    // as a text in the cell.
    try {
        // A time stamp in the text form is shown as the logger wrote it.
        if (time)
            return FromWindows1252(m_table->timeText(*m_data, rows.frames[r] - 1));
        return FromWindows1252(MessageText(*m_data, rows, r));
    } catch (const CaptureError&) {
        // An opened file no longer holds the frame as it did: its text is not shown.
        return QString::fromLatin1(kCaptureChangedText.data(), static_cast<qsizetype>(kCaptureChangedText.size()));
    }
}

// An unknown time or a missing field gives an invalid QVariant and not 0, so that a reader can
// tell it from a measured 0. Stations and messages have no number and return their displayed text.
QVariant TelemetryModel::rawValue(const Cell& cell) const
{
    const KindTable& rows = *kindTable();
    switch (cell.column) {
    case Column::Frame:
        return QVariant::fromValue(static_cast<qulonglong>(rows.frames[cell.row]));
    case Column::Time:
        return rows.timeMs[cell.row] == kUnknownTime
            ? QVariant()
            : QVariant::fromValue(static_cast<qlonglong>(rows.timeMs[cell.row]));
    case Column::Stations:
        return displayText(cell);
    case Column::Field:
        break;
    }
    if (m_kind == FrameKind::Message)
        return displayText(cell);
    const std::optional<double> value = CellValue(rows.columns[cell.field], cell.row);
    return value ? QVariant(*value) : QVariant();
}

} // namespace orvex::ui
