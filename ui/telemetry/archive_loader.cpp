/*
 * Runs one archive read at a time on a worker thread and reports its end by a signal. load()
 * cancels and joins the earlier read before it starts the next; the result comes back as a queued
 * call, which alone emits loaded() or failed().
 */
#include "ui/telemetry/archive_loader.h"

#include "ui/telemetry/archive_snapshot.h"

#include <exception>

namespace orvex::ui {

ArchiveLoader::ArchiveLoader(QObject* parent)
    : QObject(parent)
{
}

ArchiveLoader::~ArchiveLoader()
{
    cancel();
    finish();
}

void ArchiveLoader::cancel()
{
    if (m_cancelled)
        *m_cancelled = true;
    m_loading = false;
}

void ArchiveLoader::finish()
{
    if (m_thread.joinable())
        m_thread.join();
}

void ArchiveLoader::load(const QString& location, const archive::FrameQuery& query)
{
    cancel();
    // Assigning to a std::thread that is still joinable ends the program, so the old one is joined
    // first; the caller blocks until that read stops.
    finish();
    // Each read has its own flag: a result the old read has already queued still finds its flag
    // set and is dropped.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    m_loading = true;
    m_thread = std::thread([this, cancelled, location = location.toStdString(), query] {
        std::shared_ptr<ArchiveSnapshot> snapshot;
        QString failure;
        try {
            const archive::Archive archive(location);
            if (std::optional<ArchiveSnapshot> read = ReadArchiveSnapshot(archive, query, *cancelled))
                snapshot = std::make_shared<ArchiveSnapshot>(std::move(*read));
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // Handed over in the window's thread, unless a later read or the window's end cancelled it;
        // this object outlives the call, as its destructor waits for the thread.
        QMetaObject::invokeMethod(
            this,
            [this, cancelled, snapshot, failure] {
                if (*cancelled)
                    return;
                m_loading = false;
                if (snapshot)
                    emit loaded(snapshot);
                else
                    emit failed(failure);
            },
            Qt::QueuedConnection);
    });
}

} // namespace orvex::ui
