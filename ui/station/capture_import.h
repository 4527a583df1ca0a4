#pragma once

#include "archive/archive.h"
#include "ui/left_threads.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace orvex::ui {

// What importing one capture gave: the import's counts, or why the file could not be read.
struct CaptureImportOutcome
{
    QString path;
    archive::ImportResult result;
    // What taking it out did, when the captures were taken out instead of imported.
    std::optional<archive::ForgetResult> takenOut;
    QString error; // empty when the file was imported
};

// Imports captures into the station archive, one after the other, on a thread of its own with
// an Archive of its own, so that the window stays responsive. What it finds comes back as
// signals in the thread the object lives in. A file that cannot be read is reported and the
// others still go in; an archive that fails stops the import. The thread keeps what it needs
// itself: the object may go while the thread still ends its batch or its wait on a server.
class CaptureImport : public QObject
{
    Q_OBJECT

public:
    // archive: as the station settings name it (empty for the default); station: the call sign
    // the receptions are filed under.
    CaptureImport(const QString& archive, const QString& station, const QStringList& paths, QObject* parent = nullptr);
    // Cancels, and leaves the thread to end on its own (ui/left_threads.h): nothing it sends
    // arrives any more.
    ~CaptureImport() override;

    void start();
    // Stops after the batch under way, or at once while it waits on a PostgreSQL server (whose
    // connection is then closed, and the batch under way not committed): what was committed
    // stays, and importing the same files again goes on from there.
    void cancel();

    // Runs on the import's own thread after each file (0-based), before the next begins: a point
    // in the import that tests can name. Set before start().
    std::function<void(int file)> afterFile;
    // Takes the captures out of the archive (Archive::forgetCapture) instead of importing them.
    // Set before start().
    bool takeOut = false;

signals:
    // doneBytes of all the files' totalBytes are imported; file (0-based) is under way.
    void progress(std::uint64_t doneBytes, std::uint64_t totalBytes, int file);
    void fileImported(const orvex::ui::CaptureImportOutcome& outcome);
    // The end: archiveError says why the archive failed, empty when it did not; cancelled tells
    // whether the user stopped it.
    void finished(const QString& archiveError, bool cancelled);

private:
    // What the thread and the object share.
    struct Shared : LeftThreadState
    {
        explicit Shared(CaptureImport* receiver)
            : outlet(receiver)
        {
        }

        ThreadOutlet<CaptureImport> outlet;
    };

    static void run(const std::shared_ptr<Shared>& shared, const std::string& archive, const std::string& station,
        const QStringList& paths, const std::function<void(int)>& afterFile, bool takeOut);
    static void importFile(const std::shared_ptr<Shared>& shared, archive::Archive& archive, const std::string& station,
        const QString& path, int index, std::uint64_t& doneBytes, std::uint64_t totalBytes, bool takeOut);
    // Runs f in the object's thread, unless the object is gone.
    template <class F> static void post(Shared& shared, F f);

    std::string m_archive;
    std::string m_station;
    QStringList m_paths;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace orvex::ui
