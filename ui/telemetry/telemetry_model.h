#pragma once

#include "decode/capture_data.h"
#include "decode/telemetry_table.h"

#include <QAbstractTableModel>

#include <cstddef>

namespace orvex::ui {

struct ArchiveSnapshot;

// One tab of the Telemetry window: the frames of one kind, one row per frame, with the columns
// frame, time_utc and then the kind's fields (a message's text); for the station archive
// time_utc, stations and the fields, as `orvex-decode --csv KIND --archive` writes them. Cells
// are read from the core's column arrays when the view asks, so a million rows cost no more
// than a hundred.
class TelemetryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Role of a cell's raw value: the frame number, the time in ms, or the plotted number.
    static constexpr int kValueRole = Qt::UserRole;

    TelemetryModel(FrameKind kind, QObject* parent = nullptr);

    FrameKind kind() const { return m_kind; }
    // Shows the rows of this kind in table, read with data; both must outlive the model or
    // the next setTable (nullptr for none).
    void setTable(const CaptureData* data, const TelemetryTable* table);
    // Shows the rows of this kind in an archive's frames, which must outlive the model or the
    // next setTable or setArchive.
    void setArchive(const ArchiveSnapshot* snapshot);
    // Announces the rows the table has gained since setTable or the last call (after Extend).
    void rowsAppended();

    // Returns the 1-based frame number of a row (in the archive's frames for an archive).
    std::size_t frameAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    enum class Column { Frame, Time, Stations, Field };
    // A cell: its row, what its column shows, and for a field its index among the kind's fields.
    struct Cell
    {
        std::size_t row;
        Column column;
        std::size_t field;
    };
    // What a column shows, and for a field its index among the kind's fields.
    Column columnAt(int column, int* field = nullptr) const;
    const KindTable* kindTable() const;
    int tableRows() const;
    QVariant displayText(const Cell& cell) const;
    // A cell read from the capture's frame in row r: a text-form time or a message.
    QVariant frameText(std::size_t r, bool time) const;
    QVariant rawValue(const Cell& cell) const;

    FrameKind m_kind;
    const CaptureData* m_data = nullptr;
    const TelemetryTable* m_table = nullptr;
    const ArchiveSnapshot* m_archive = nullptr;
    int m_rows = 0;
};

} // namespace orvex::ui
