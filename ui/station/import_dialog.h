#pragma once

#include "ui/station/run_dialog.h"

#include <QStringList>

#include <cstdint>

class QListWidget;
class QPushButton;

namespace orvex::ui {

class CaptureImport;
struct CaptureImportOutcome;

// "Import captures…": imports the chosen captures into the station archive, with a progress bar
// and Cancel, a line per file as it is done (`orvex-decode --import` says the same) and at the
// end a summary of the files, their satellite frames and the frames new to the archive. Cancel
// stops the import (at once when it waits on a server) and shows how far it got; Cancel again,
// or closing the window, closes it at once, the import ending on its own thread.
class ImportDialog : public RunDialog
{
    Q_OBJECT

public:
    // archive as the station settings name it (empty for the default), station the call sign.
    ImportDialog(const QString& archive, const QString& station, const QStringList& paths, QWidget* parent = nullptr);

signals:
    // The import has ended and added frames to the archive (some, or all it could).
    void archiveChanged();

private:
    void startRun() override;
    // Stops the import, which then shows how far it got; closes at once when it is already
    // stopping or the window is being closed.
    void cancelRun() override;
    void showProgress(std::uint64_t doneBytes, std::uint64_t totalBytes, int file);
    void fileImported(const CaptureImportOutcome& outcome);
    void importFinished(const QString& archiveError, bool cancelled);
    void connectImport();
    // "Take out of the archive…": asks, then takes the same captures out again.
    void askTakeOut();
    void takeOut();

    QStringList m_paths;
    QString m_archive;
    QString m_station;
    CaptureImport* m_import;
    QListWidget* m_files;
    QPushButton* m_takeOut = nullptr;
    // The captures are being, or were, taken out rather than imported.
    bool m_takingOut = false;
    std::uint64_t m_receptionsTakenOut = 0;
    bool m_stopping = false;
    int m_imported = 0;
    int m_failed = 0;
    std::uint64_t m_frames = 0;
    std::uint64_t m_newFrames = 0;
};

} // namespace orvex::ui
