/*
 * Runs each archive read on a thread of its own and posts the result back through one shared
 * outlet. load() gives every read a fresh state, so cancelling an old read leaves the new one
 * untouched. The old one's late result is dropped.
 */
#include "ui/telemetry/archive_loader.h"

#include "ui/telemetry/archive_snapshot.h"

#include <exception>

namespace orvex::ui {

ArchiveLoader::ArchiveLoader(QObject* parent)
    : QObject(parent)
    , m_outlet(std::make_shared<ThreadOutlet<ArchiveLoader>>(this))
{
}

ArchiveLoader::~ArchiveLoader()
{
    m_outlet->close();
    leave();
}

void ArchiveLoader::cancel()
{
    if (m_read)
        m_read->cancel();
    // Cleared here because a cancelled read's handler returns before clearing it.
    m_loading = false;
}

void ArchiveLoader::leave()
{
    cancel();
    // A finished read's thread is handed over too: it is still joinable, and assigning over it in
    // load() would terminate the program.
    if (m_read)
        LeaveRunning(std::move(m_thread), m_read);
}

void ArchiveLoader::load(const QString& location, const archive::FrameQuery& query)
{
    leave();
    auto read = std::make_shared<LeftThreadState>();
    m_read = read;
    m_loading = true;
    m_thread = std::thread([outlet = m_outlet, read, location = location.toStdString(), query] {
        std::shared_ptr<ArchiveSnapshot> snapshot;
        QString failure;
        try {
            const archive::Archive archive(location, archive::ArchiveAccess::Read, read->interrupt);
            // Nothing comes back only after a cancel, so the null snapshot is never reported as a
            // failure.
            if (std::optional<ArchiveSnapshot> got = ReadArchiveSnapshot(archive, query, read->cancelled))
                snapshot = std::make_shared<ArchiveSnapshot>(std::move(*got));
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        // Handed over in the window's thread, unless a later read or the window's end cancelled it.
        outlet->post([read, snapshot, failure](ArchiveLoader* receiver) {
            if (read->cancelled)
                return;
            receiver->m_loading = false;
            if (snapshot)
                emit receiver->loaded(snapshot);
            else
                emit receiver->failed(failure);
        });
        read->ended = true;
    });
}

} // namespace orvex::ui
