#include "ui/telemetry/telemetry_model.h"

#include "decode/errors.h"
#include "ui/telemetry/telemetry_text.h"
#include "ui/windows1252_text.h"

#include <algorithm>
#include <limits>

namespace orvex::ui {

namespace {

enum FixedColumn { kFrameColumn = 0, kTimeColumn = 1, kFirstFieldColumn = 2 };

constexpr auto kMissingTip = "missing or not a number";

} // namespace

TelemetryModel::TelemetryModel(FrameKind kind, QObject* parent)
    : QAbstractTableModel(parent)
    , m_kind(kind)
{
}

void TelemetryModel::setTable(const TCaptureData* data, const TelemetryTable* table)
{
    beginResetModel();
    m_data = data;
    m_table = table;
    m_rows = tableRows();
    endResetModel();
}

void TelemetryModel::rowsAppended()
{
    const int rows = tableRows();
    if (rows <= m_rows)
        return;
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

std::size_t TelemetryModel::frameAt(int row) const
{
    return kindTable()->frames[static_cast<std::size_t>(row)];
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
        return kFirstFieldColumn + 1;
    const auto fields = m_kind == FrameKind::Trx ? TrxBeaconFields() : ObcBeaconFields();
    return kFirstFieldColumn + static_cast<int>(fields.size());
}

QVariant TelemetryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (section == kFrameColumn)
        return role == Qt::DisplayRole ? QStringLiteral("frame")
                                       : QStringLiteral("frame number, as in the main window");
    if (section == kTimeColumn)
        return role == Qt::DisplayRole ? QStringLiteral("time (UTC)") : QStringLiteral("time_utc: reception time");
    if (m_kind == FrameKind::Message)
        return role == Qt::DisplayRole ? QStringLiteral("text") : QStringLiteral("text: the message as received");
    const auto fields = m_kind == FrameKind::Trx ? TrxBeaconFields() : ObcBeaconFields();
    const BeaconField& field = fields[static_cast<std::size_t>(section - kFirstFieldColumn)];
    if (role == Qt::DisplayRole)
        return FieldHeading(field);
    // The CSV's column name, for those who script on the saved file.
    return QString::fromUtf8(field.column.data(), static_cast<qsizetype>(field.column.size()));
}

QVariant TelemetryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= columnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case kValueRole:
        return rawValue(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == kTimeColumn || (m_kind == FrameKind::Message && index.column() >= kFirstFieldColumn))
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        if (index.column() >= kFirstFieldColumn && m_kind != FrameKind::Message
            && !kindTable()->columns[static_cast<std::size_t>(index.column() - kFirstFieldColumn)].has(
                static_cast<std::size_t>(index.row())))
            return QString::fromLatin1(kMissingTip);
        return {};
    default:
        return {};
    }
}

QVariant TelemetryModel::displayText(int row, int column) const
{
    const KindTable& rows = *kindTable();
    const auto r = static_cast<std::size_t>(row);
    if (column == kFrameColumn)
        return QString::number(rows.frames[r]);
    if (column == kTimeColumn && rows.timeMs[r] != kUnknownTime)
        return IsoTimeText(rows.timeMs[r]);
    if (column == kTimeColumn || m_kind == FrameKind::Message)
        return frameText(row, column);
    return CellText(rows.columns[static_cast<std::size_t>(column - kFirstFieldColumn)], r);
}

QVariant TelemetryModel::frameText(int row, int column) const
{
    const KindTable& rows = *kindTable();
    const auto r = static_cast<std::size_t>(row);
    try {
        // A time stamp in the text form is shown as the logger wrote it.
        if (column == kTimeColumn)
            return FromWindows1252(m_table->timeText(*m_data, rows.frames[r] - 1));
        return FromWindows1252(MessageText(*m_data, rows, r));
    } catch (const CaptureError&) {
        // An opened file no longer holds the frame as it did: its text is not shown.
        return QString::fromLatin1(kCaptureChangedText.data(), static_cast<qsizetype>(kCaptureChangedText.size()));
    }
}

QVariant TelemetryModel::rawValue(int row, int column) const
{
    const KindTable& rows = *kindTable();
    const auto r = static_cast<std::size_t>(row);
    if (column == kFrameColumn)
        return QVariant::fromValue(static_cast<qulonglong>(rows.frames[r]));
    if (column == kTimeColumn)
        return rows.timeMs[r] == kUnknownTime ? QVariant()
                                              : QVariant::fromValue(static_cast<qlonglong>(rows.timeMs[r]));
    if (m_kind == FrameKind::Message)
        return displayText(row, column);
    const std::optional<double> value
        = CellValue(rows.columns[static_cast<std::size_t>(column - kFirstFieldColumn)], r);
    return value ? QVariant(*value) : QVariant();
}

} // namespace orvex::ui
