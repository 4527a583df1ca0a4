#pragma once

#include "decode/capture_data.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"
#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"
#include "ui/telemetry/telemetry_window.h"

#include <QStringList>

#include <memory>
#include <string>

class QAbstractItemModel;
class QTableView;

namespace orvex::test {

inline constexpr std::string_view kTextTime = "2026-12-14 05:10:34.123 UTC";
// A TRX beacon whose second field is empty, third not a number and last six missing.
inline constexpr std::string_view kDamagedTrxPayload = "12,,x,2350,-512,5";

// Five frames: 1 TRX and 2 OBC with binary times a second apart, 3 a message two seconds on,
// 4 a damaged TRX beacon without a time record, 5 an OBC beacon with a text time.
std::string MixedCapture();

// A Telemetry window over a capture of its own, outside the main window; failed saves are
// recorded instead of shown and save dialogs answer from a queue.
class TelemetryUnderTest
{
public:
    explicit TelemetryUnderTest(const std::string& capture);

    ui::TelemetryWindow& window() { return *m_window; }
    ui::MessageBoxes& messages() { return m_messages; }
    CaptureData& data() { return m_data; }
    const TempDir& dir() const { return m_dir; }
    // Reads capture again into the same data, as a growing capture is read.
    void reload(const std::string& capture);
    // Makes a window anew over the same capture, as at the next start of the program.
    void reopen();

private:
    TempDir m_dir;
    CaptureData m_data;
    ui::MessageBoxes m_messages;
    std::unique_ptr<ui::TelemetryWindow> m_window;
};

// Returns the table view of a tab: "trx", "obc" or "message".
QTableView* TableOf(ui::TelemetryWindow& window, const QString& kind);
// Returns every row of a model as its cells joined by '|'.
QStringList RowsOf(const QAbstractItemModel& model);
// Checks or unchecks a value in the plot's chooser by its title ("OBC battery (mV)").
void ChooseValue(ui::TelemetryWindow& window, const QString& title, bool chosen = true);
// Returns the titles of the values checked in the chooser.
QStringList ChosenValues(ui::TelemetryWindow& window);

// The archive is read on a thread; a slow machine may take a while.
inline constexpr int kArchiveWaitMs = 30000;
// Switches the window to the archive and waits until it is on display.
void ShowArchive(ui::TelemetryWindow& window);
// Returns what the source bar says of the archive.
QString ArchiveState(ui::TelemetryWindow& window);

} // namespace orvex::test
