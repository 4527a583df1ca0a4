#pragma once

#include "decode/capture_data.h"
#include "decode/telemetry_table.h"

#include <QWidget>

#include <array>
#include <cstddef>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class QTabWidget;
class QTableView;

namespace orvex::ui {

class MessageBoxes;
class SaveDialog;
class TelemetryModel;
class TelemetryPlot;

// The Telemetry window: the loaded capture's values over time, one tab per frame kind (TRX,
// OBC, Messages) and a plot of the chosen values against reception time. It reads the main
// window's capture and builds its table only while it is shown, so opening a capture costs
// nothing more while no telemetry is on screen. The chosen values, the window's size and the
// split between table and plot are remembered between runs.
class TelemetryWindow : public QWidget
{
    Q_OBJECT

public:
    // data is the main window's capture, read whenever the window builds its table; messages
    // reports failed saves.
    TelemetryWindow(const TCaptureData& data, MessageBoxes& messages, QWidget* parent = nullptr);
    ~TelemetryWindow() override;

    // The capture was replaced by a new load of path: the table is built again (at once when
    // the window is shown, otherwise when it is next shown).
    void captureReplaced(const QString& path);

    SaveDialog& saveDialog() { return *m_saveDialog; }
    TelemetryPlot& plot() { return *m_plot; }
    // The table on display; empty until the window has been shown with a capture.
    const TelemetryTable& table() const { return m_table; }

public slots:
    // The capture has gained frames (live reception): adds their rows and points, keeping the
    // view where it is.
    void framesAdded();
    // "Save as CSV…": the current tab, as `orvex-decode --csv KIND FILE` writes it.
    void saveCsv();
    // "Save plot…": the plot as PNG or PDF, by the chosen name's suffix.
    void savePlot();

signals:
    // A row or a point was double-clicked: the main window shows this frame (1-based).
    void frameActivated(std::size_t frame);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* createTablePane();
    QWidget* createPlotPane();
    QTableView* createTableView(TelemetryModel* model);
    void fillSeriesList();
    void seriesChecked(QListWidgetItem* item);
    void buildTable();
    void forgetTable();
    void showCounts();
    void restoreSettings();
    void saveSettings() const;
    FrameKind currentKind() const;
    QString suggestedPath(const QString& ending) const;

    const TCaptureData& m_data;
    MessageBoxes& m_messages;
    SaveDialog* m_saveDialog;
    TelemetryTable m_table;
    bool m_built = false;
    QString m_capturePath;
    std::array<TelemetryModel*, 3> m_models{};
    QSplitter* m_splitter = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_counts = nullptr;
    QListWidget* m_seriesList = nullptr;
    TelemetryPlot* m_plot = nullptr;
    QLabel* m_unplotted = nullptr;
};

} // namespace orvex::ui
