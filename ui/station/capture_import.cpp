/*
 * Runs a list of captures through one archive on a worker thread, either importing them or taking
 * them out. The thread works on copies and on a shared state, never on the object, and each result
 * travels as a closure through the shared outlet to be emitted as a signal. A run posts progress
 * and an outcome for each file it begins, then finished once.
 */
#include "ui/station/capture_import.h"

#include "decode/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace orvex::ui {

CaptureImport::CaptureImport(const QString& archive, const QString& station, const QStringList& paths, QObject* parent)
    : QObject(parent)
    , m_archive(archive.toStdString())
    , m_station(station.toStdString())
    , m_paths(paths)
    , m_shared(std::make_shared<Shared>(this))
{
}

CaptureImport::~CaptureImport()
{
    // The outlet closes first, so that nothing more reaches an object being destroyed; then the
    // thread is told to stop and handed over, since destroying a joinable std::thread would
    // terminate the program.
    m_shared->outlet.close();
    cancel();
    LeaveRunning(std::move(m_thread), m_shared);
}

void CaptureImport::start()
{
    // The thread is not joined here, so it stays joinable and a second start() does nothing: one
    // object makes one run. afterFile and takeOut are copied now, and later changes have no
    // effect.
    if (!m_thread.joinable()) {
        m_thread = std::thread(
            [shared = m_shared, archive = m_archive, station = m_station, paths = m_paths, afterFile = afterFile,
                takeOut = takeOut] {
                run(shared, archive, station, paths, afterFile, takeOut);
                shared->ended = true;
            });
    }
}

void CaptureImport::cancel()
{
    m_shared->cancel();
}

template <class F> void CaptureImport::post(Shared& shared, F f)
{
    shared.outlet.post(std::move(f));
}

void CaptureImport::run(const std::shared_ptr<Shared>& shared, const std::string& archivePath,
    const std::string& station, const QStringList& paths, const std::function<void(int)>& afterFile, bool takeOut)
{
    // Sizes are summed up front to give progress a fixed total.
    std::uint64_t totalBytes = 0;
    for (const QString& path : paths)
        totalBytes += static_cast<std::uint64_t>(std::max<qint64>(0, QFileInfo(path).size()));
    std::uint64_t doneBytes = 0;
    try {
        archive::Archive archive(archivePath, shared->interrupt);
        for (int i = 0; i < paths.size() && !shared->cancelled; ++i) {
            importFile(shared, archive, station, paths[i], i, doneBytes, totalBytes, takeOut);
            if (afterFile)
                afterFile(i);
        }
    } catch (const archive::ArchiveError& error) {
        // A wait the user stopped needs no message.
        const QString reason = shared->cancelled ? QString() : QString::fromUtf8(error.what());
        post(*shared, [reason, cancelled = shared->cancelled.load()](CaptureImport* receiver) {
            emit receiver->finished(reason, cancelled);
        });
        return;
    }
    post(*shared, [cancelled = shared->cancelled.load()](CaptureImport* receiver) {
        emit receiver->finished(QString(), cancelled);
    });
}

void CaptureImport::importFile(const std::shared_ptr<Shared>& shared, archive::Archive& archive,
    const std::string& station, const QString& path, int index, std::uint64_t& doneBytes, std::uint64_t totalBytes,
    bool takeOut)
{
    // Progress within a file is added to the files before it: with files of 100 and 300 bytes, 150
    // bytes into the second reports 250 of 400.
    const std::uint64_t before = doneBytes;
    post(*shared,
        [before, totalBytes, index](CaptureImport* receiver) { emit receiver->progress(before, totalBytes, index); });
    CaptureImportOutcome outcome;
    outcome.path = path;
    const auto batchDone = [&](std::uint64_t done, std::uint64_t size) {
        post(*shared, [done = before + done, totalBytes, index](CaptureImport* receiver) {
            emit receiver->progress(done, totalBytes, index);
        });
        // A file whose last batch is in is whole: a cancel then only stops the files after it.
        return done >= size || !shared->cancelled;
    };
    try {
        const std::string file = QFile::encodeName(path).toStdString();
        if (takeOut) {
            // Taking out gets no batchDone, so its progress moves only from file to file.
            outcome.takenOut = archive.forgetCapture(file);
            outcome.result.notCapture = outcome.takenOut->notCapture;
        } else {
            outcome.result = archive.importCapture(file, station, batchDone);
        }
        if (outcome.result.notCapture)
            outcome.error = QDir::toNativeSeparators(path) + QStringLiteral(": not a KISS capture");
    } catch (const CaptureError& error) {
        outcome.error = QString::fromLocal8Bit(error.what());
    }
    // Counts the whole file even when it failed or reported no batches, so that the next one
    // starts at the right offset.
    doneBytes = before + static_cast<std::uint64_t>(std::max<qint64>(0, QFileInfo(path).size()));
    post(*shared, [outcome](CaptureImport* receiver) { emit receiver->fileImported(outcome); });
}

} // namespace orvex::ui
