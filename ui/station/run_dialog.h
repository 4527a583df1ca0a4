#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QProgressBar;

namespace orvex::ui {

// What "Share now…" and "Get frames from the SatNOGS DB…" show of their run, top to bottom:
// where it goes, what it does now, its progress, the end's lines, and Cancel (Close at the end).
struct RunWidgets
{
    QLabel* target;
    QLabel* current;
    QProgressBar* progress;
    QLabel* summary;
    QDialogButtonBox* buttons;
};

// Names the widgets (tests find them by name), lays them out in dialog and lets the buttons'
// Cancel reject it.
void LayOutRun(QDialog& dialog, const RunWidgets& widgets);

// Shows the run's end: its state, its lines (the reason it stopped among them), and Close in
// place of Cancel; the dialog grows to show the lines whole.
void ShowRunEnd(QDialog& dialog, const RunWidgets& widgets, const QString& state, const QString& summary);

// The archive as the dialogs name it: "the default archive", or its path or URI without a password.
QString RunArchiveName(const QString& archive);

} // namespace orvex::ui
