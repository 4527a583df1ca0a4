#pragma once

#include "decode/capture_data.h"
#include "decode/telemetry_table.h"
#include "ui/telemetry/archive_telemetry.h"
#include "ui/telemetry/capture_telemetry.h"

#include <QWidget>

#include <array>
#include <cstddef>
#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class QTabWidget;
class QTableView;

namespace orvex::ui {

class MessageBoxes;
class SaveDialog;
class SourceBar;
class TelemetryModel;
class TelemetryPlot;
struct ArchiveSnapshot;

// The Telemetry window: values over time, one tab per frame kind (TRX, OBC, Messages) and a plot
// of the chosen values against reception time, either of the loaded capture ("This capture") or
// of every frame in the station archive ("Station archive"), across captures and stations, with
// the stations that received each and an optional range of dates. It reads the main window's
// capture and builds its table only while it is shown, so opening a capture costs nothing more
// while no telemetry is on screen; the archive is read on a thread of its own. The chosen
// values, the window's size and the split between table and plot are remembered between runs.
class TelemetryWindow : public QWidget
{
    Q_OBJECT

public:
    // data is the main window's capture, read whenever the window builds its table; messages
    // reports failed saves.
    TelemetryWindow(const CaptureData& data, MessageBoxes& messages, QWidget* parent = nullptr);
    ~TelemetryWindow() override;

    // The capture was replaced by a new load of path: the table is built again (at once when
    // the window is shown, otherwise when it is next shown).
    void captureReplaced(const QString& path);

    SaveDialog& saveDialog() { return *m_saveDialog; }
    TelemetryPlot& plot() { return *m_plot; }
    SourceBar& sourceBar() { return *m_sourceBar; }
    // The capture's table; empty until the window has been shown with a capture, and while it
    // shows the archive.
    const TelemetryTable& table() const { return m_capture.builtTable(); }
    // The archive's frames on display; nullptr unless the archive has been read.
    const ArchiveSnapshot* archiveSnapshot() const { return m_archive.snapshot(); }
    bool isReadingArchive() const { return m_archive.isLoading(); }

public slots:
    // Frames went into the station archive (an import): the archive on display is read again.
    void archiveChanged();
    // The station settings were stored (Station…): an archive on display that they no longer
    // name is replaced by the one they name, and "Only my station" follows their call sign.
    void stationChanged();
    // The capture has gained frames (live reception): adds their rows and points, keeping the
    // view where it is.
    void framesAdded();
    // "Save as CSV…": the current tab, as `orvex-decode --csv KIND FILE` writes it.
    void saveCsv();
    // "Save plot…": the plot as PNG or PDF, by the chosen name's suffix.
    void savePlot();

signals:
    // A row or a point of the capture was double-clicked: the main window shows this frame
    // (1-based). An archived frame is shown by the window itself.
    void frameActivated(std::size_t frame);
    // The archive has been read (or could not be) and is on display.
    void archiveShown();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Where an item of the chooser keeps its value's key.
    static constexpr int kSeriesRole = Qt::UserRole;

    QWidget* createTablePane();
    QWidget* createPlotPane();
    QTableView* createTableView(TelemetryModel* model);
    void fillSeriesList();
    void seriesChecked(QListWidgetItem* item);
    // The source the source bar chose.
    const TelemetrySource& source() const;
    bool showsArchive() const;
    // Builds the capture's table, or starts reading the archive.
    void loadSource();
    void buildTable();
    void sourceChanged();
    // Reads the archive again while it is on display, as the station settings and the bar name it.
    void readArchive();
    // Reads the archive at location, as the station settings name it, with the bar's query.
    void readArchiveAt(const QString& location);
    void archiveLoaded(std::shared_ptr<ArchiveSnapshot> snapshot);
    void archiveFailed(const QString& reason);
    void showContents();
    void frameChosen(std::size_t frame);
    void showArchivedFrame(std::size_t frame);
    void updateTitle();
    void sizeColumns();
    // The frame counts below the tables and plot, and what an empty plot says.
    void showCounts();
    void restoreSettings();
    void saveSettings() const;
    FrameKind currentKind() const;

    MessageBoxes& m_messages;
    SaveDialog* m_saveDialog;
    CaptureTelemetry m_capture;
    ArchiveTelemetry m_archive;
    SourceBar* m_sourceBar = nullptr;
    std::array<TelemetryModel*, 3> m_models{};
    QSplitter* m_splitter = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_counts = nullptr;
    QListWidget* m_seriesList = nullptr;
    TelemetryPlot* m_plot = nullptr;
    QLabel* m_unplotted = nullptr;
};

} // namespace orvex::ui
