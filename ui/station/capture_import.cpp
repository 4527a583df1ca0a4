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
{
}

CaptureImport::~CaptureImport()
{
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void CaptureImport::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void CaptureImport::cancel()
{
    m_cancelled = true;
}

template <class F> void CaptureImport::post(F f)
{
    // Dropped when the object is gone: its destructor has waited for this thread by then.
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void CaptureImport::run()
{
    std::uint64_t totalBytes = 0;
    for (const QString& path : m_paths)
        totalBytes += static_cast<std::uint64_t>(std::max<qint64>(0, QFileInfo(path).size()));
    std::uint64_t doneBytes = 0;
    try {
        archive::Archive archive(m_archive);
        for (int i = 0; i < m_paths.size() && !m_cancelled; ++i)
            importFile(archive, i, doneBytes, totalBytes);
    } catch (const archive::ArchiveError& error) {
        const QString reason = QString::fromUtf8(error.what());
        post([this, reason] { emit finished(reason, m_cancelled); });
        return;
    }
    post([this] { emit finished(QString(), m_cancelled); });
}

void CaptureImport::importFile(archive::Archive& archive, int index, std::uint64_t& doneBytes, std::uint64_t totalBytes)
{
    const QString path = m_paths[index];
    const std::uint64_t before = doneBytes;
    post([this, before, totalBytes, index] { emit progress(before, totalBytes, index); });
    CaptureImportOutcome outcome;
    outcome.path = path;
    const auto batchDone = [&](std::uint64_t done, std::uint64_t size) {
        post([this, done = before + done, totalBytes, index] { emit progress(done, totalBytes, index); });
        // A file whose last batch is in is whole: a cancel then only stops the files after it.
        return done >= size || !m_cancelled;
    };
    try {
        outcome.result = archive.importCapture(QFile::encodeName(path).toStdString(), m_station, batchDone);
        if (outcome.result.notCapture)
            outcome.error = QDir::toNativeSeparators(path) + QStringLiteral(": not a KISS capture");
    } catch (const CaptureError& error) {
        outcome.error = QString::fromLocal8Bit(error.what());
    }
    doneBytes = before + static_cast<std::uint64_t>(std::max<qint64>(0, QFileInfo(path).size()));
    post([this, outcome] { emit fileImported(outcome); });
    if (afterFile)
        afterFile(index);
}

} // namespace orvex::ui
