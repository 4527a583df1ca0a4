#pragma once

#include "archive/archive.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <thread>

namespace orvex::ui {

// What importing one capture gave: the import's counts, or why the file could not be read.
struct CaptureImportOutcome
{
    QString path;
    archive::ImportResult result;
    QString error; // empty when the file was imported
};

// Imports captures into the station archive, one after the other, on a thread of its own with
// an Archive of its own, so that the window stays responsive. What it finds comes back as
// signals in the thread the object lives in. A file that cannot be read is reported and the
// others still go in; an archive that fails stops the import.
class CaptureImport : public QObject
{
    Q_OBJECT

public:
    // archive: as the station settings name it (empty for the default); station: the call sign
    // the receptions are filed under.
    CaptureImport(const QString& archive, const QString& station, const QStringList& paths, QObject* parent = nullptr);
    // Cancels, then waits for the batch under way.
    ~CaptureImport() override;

    void start();
    // Stops after the batch under way: what was committed stays, and importing the same files
    // again goes on from there.
    void cancel();

signals:
    // doneBytes of all the files' totalBytes are imported; file (0-based) is under way.
    void progress(std::uint64_t doneBytes, std::uint64_t totalBytes, int file);
    void fileImported(const orvex::ui::CaptureImportOutcome& outcome);
    // The end: archiveError says why the archive failed, empty when it did not; cancelled tells
    // whether the user stopped it.
    void finished(const QString& archiveError, bool cancelled);

private:
    void run();
    void importFile(archive::Archive& archive, int index, std::uint64_t& doneBytes, std::uint64_t totalBytes);
    // Runs f in the object's own thread.
    template <class F> void post(F f);

    std::string m_archive;
    std::string m_station;
    QStringList m_paths;
    std::atomic<bool> m_cancelled{false};
    std::thread m_thread;
};

} // namespace orvex::ui
