#pragma once

#include "decode/capture_data.h"
#include "decode/capture_reader.h"
#include "ui/main_window/display_states.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Ui {
class MainWindow;
}

class QLabel;

namespace orvex::ui {

class ArchiveFileDialog;
class CaptureFilesDialog;
class ConnectPrompt;
class LiveController;
class MessageBoxes;
class OpenDialog;
class TelemetryWindow;

// The main window: opens a capture, steps through its satellite frames with the selector,
// writes the .HEX file and shows the Help and About windows. It owns the loaded capture; the
// decoding itself happens in decode/, which fills the display slots this window shows.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The windows that " About" and " Help" show.
    void setCompanionWindows(QWidget* about, QWidget* help);

    // Opens a capture as if it had been chosen in the file dialog (program argument, drop).
    void openCaptureFile(const QString& path);

    // How often, at least, the running frame count is repainted while a capture is read.
    void setProgressInterval(std::chrono::milliseconds interval) { m_progressInterval = interval; }

    // Menu and selector handlers.
    void openCapture();
    void frameSelectorMoved(std::int32_t position);
    void writeHexFile();
    void exitProgram();
    void showHelp();
    void showAbout();
    // Live reception: "Connect to modem…", "Follow capture…" and "Stop live".
    void connectToModem();
    void followCapture();
    void stopLive();
    // " Telemetry": shows the Telemetry window of the loaded capture, creating it the first time.
    void showTelemetry();
    // "Station…": the station's settings, shared with the command line.
    void editStation();
    // "Import captures…": chosen captures into the station archive, with progress and a summary.
    void importCaptures();
    // "Share now…": the station's pending receptions to the SatNOGS DB, with progress and a summary.
    void shareNow();
    // "Get frames from the SatNOGS DB…": the network's receptions into the station archive.
    void getFrames();

    // Shows frame (1-based) as if the selector had been moved there; a frame the loaded
    // capture does not hold is ignored.
    void selectFrame(std::size_t frame);
    // The Telemetry window, or nullptr before " Telemetry" was first chosen.
    TelemetryWindow* telemetryWindow() const { return m_telemetry; }

signals:
    // Another capture took the place of the one on display (an open, or a live source
    // starting); shownPath is what the path box shows. Windows that read the capture build anew.
    void captureReplaced(const QString& shownPath);
    // The capture grew while received live: the capture's frameCount is now frameCount.
    void framesAdded(std::size_t frameCount);
    // Captures or pulled receptions went into the station archive.
    void archiveChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setUpControls();
    // Puts the display in the idle state: the photograph, no slot and no selector.
    void hideFrameSlots();
    void connectHandlers();
    // Takes a copy of the state to go back to: the load changes the window's own state.
    void loadCapture(const QString& path, MainWindowState before);
    // Reads path into fresh, showing the Loading state; returns the reason when it failed.
    QString readCapture(const QString& path, CaptureData& fresh, ReadResult& result);
    void showRunningCount(std::size_t frameCount);
    void connectLiveController();
    bool stepSelectorByKey(int key);
    void showState();
    // A display slot of m_state and the label that shows it.
    struct SlotLabel
    {
        const DisplaySlot* slot = nullptr;
        QLabel* label = nullptr;
    };
    const SlotLabel& slotLabelOf(const DisplaySlot& slot) const;
    QLabel* labelOf(const DisplaySlot& slot) const { return slotLabelOf(slot).label; }
    void showSlot(const SlotLabel& bound);

    std::unique_ptr<::Ui::MainWindow> m_ui;
    std::array<SlotLabel, DisplaySlots::kCount> m_labels{};
    OpenDialog* m_openDialog;
    MessageBoxes* m_messages;
    QWidget* m_about = nullptr;
    QWidget* m_help = nullptr;
    TelemetryWindow* m_telemetry = nullptr;
    QString m_capturePath;
    CaptureData m_data;
    MainWindowState m_state;
    // Owned here and deleted first, while the capture and the state it writes still exist.
    LiveController* m_live = nullptr;
    ConnectPrompt* m_connectPrompt;
    ArchiveFileDialog* m_archiveFileDialog;
    CaptureFilesDialog* m_captureFilesDialog;
    std::chrono::milliseconds m_progressInterval{50};
    bool m_shownBefore = false;
    bool m_loading = false;
};

} // namespace orvex::ui
