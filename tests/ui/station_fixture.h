#pragma once

#include "ui/file_dialogs.h"
#include "ui/station/run_dialog.h"
#include "ui/station/station_dialog.h"

#include <QString>

#include <cstdint>
#include <string>

class QDialog;
class QLineEdit;
class QWidget;

namespace orvex::test {

// Points the settings (QSettings) of this test program at a folder of its own, so that it
// shares them with no other test running at the same time.
void UseOwnSettings();
void ClearSettings();
// Points $XDG_CONFIG_HOME, where the SatNOGS DB API token is kept, at a folder of this test
// program's own; returns the token file's path there.
std::string UseOwnTokenFolder();
// Whether any station setting has been stored since the last ClearSettings.
bool StoredSettingsExist();
// The settings file as it lies on disk.
QString SettingsFileText();
// Stores the station settings the window reads: the archive and the call sign.
void StoreArchiveSettings(const std::string& archive, const QString& callSign = QStringLiteral("DL1ABC"));

// The payload of beacon n of BeaconCapture: its uptime counts from 3600 s a minute a beacon,
// its battery voltage from 4000 mV a millivolt a beacon.
std::string BeaconPayload(int beacon);

// A capture of a station's day: count OBC beacons a minute apart from start (ms since 1970
// UTC), whose uptime counts from first, each after a reception-time record; a station whose
// clock is off adds clockOffsetMs to every time it writes, the frames staying the same.
std::string BeaconCapture(std::uint64_t start, int count, int first = 0, std::int64_t clockOffsetMs = 0);

// Runs the dialog's run as the menu entries do (shown, then started) and waits up to a minute
// for its end; returns the end's lines, or "(still running)".
QString RunToEnd(ui::RunDialog& dialog);

// Cancels a running dialog as the user does, by how: "Cancel" (its button), "Escape", or "close"
// (the window's close button).
void CancelAsUser(QDialog& dialog, const QString& how);
// The column "how" of a test's data and a row for each way CancelAsUser knows.
void AddCancelRows();

// The text of the label named label in dialog.
QString Shown(const QWidget& dialog, const QString& label);

// The "Station…" dialog over the stored settings, with its file dialog answering from a queue.
class StationDialogUnderTest
{
public:
    StationDialogUnderTest();

    template <typename Control> Control* control(const QString& name)
    {
        auto* found = dialog.findChild<Control*>(name);
        if (found == nullptr)
            qFatal("the Station dialog has no control named %s", qPrintable(name));
        return found;
    }
    // Types into a field as the user does, replacing what it held.
    void type(const QString& field, const QString& text);
    QString text(const QString& field);
    // Clicks a check box or radio button.
    void click(const QString& button);
    void pressOk();
    // The problem shown above the buttons, empty when none shows.
    QString problem();

    ui::ArchiveFileDialog files;
    ui::StationDialog dialog;
};

} // namespace orvex::test
