#include "live/live_archiver.h"

#include "archive/archive.h"
#include "decode/errors.h"

#include <memory>
#include <optional>

namespace orvex::live {

namespace {

// Thread-local to the archiver's thread: the archive, opened again after a failure.
struct WorkerState
{
    std::unique_ptr<archive::Archive> archive;
    bool failing = false;
};

} // namespace

LiveArchiver::LiveArchiver(const ArchiveTarget& target, QObject* parent)
    : QObject(parent)
    , location_(target.location.toStdString())
    , station_(target.station.toStdString())
{
    thread_ = std::thread([this] { run(); });
}

LiveArchiver::~LiveArchiver()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void LiveArchiver::addFrame(std::string_view bytes, std::int64_t timeMs, const QString& logPath)
{
    enqueue({std::string(bytes), timeMs, logPath.toStdString(), false});
}

void LiveArchiver::importCapture(const QString& path)
{
    const std::string file = path.toStdString();
    {
        const std::lock_guard lock(mutex_);
        // One import of the grown file does for every growth still waiting.
        for (const Item& item : queue_) {
            if (item.import && item.path == file)
                return;
        }
    }
    enqueue({{}, 0, file, true});
}

void LiveArchiver::enqueue(Item item)
{
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(item));
    }
    wake_.notify_one();
}

void LiveArchiver::run()
{
    WorkerState state;
    for (;;) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            if (!state.archive)
                state.archive = std::make_unique<archive::Archive>(location_);
            if (item.import) {
                state.archive->importCapture(item.path, station_);
            } else {
                state.archive->addLiveFrame({item.bytes, item.timeMs, station_, item.path});
            }
            if (state.failing) {
                state.failing = false;
                tell(QStringLiteral("archiving again into %1").arg(QString::fromStdString(state.archive->name())));
            }
            tellArchived();
        } catch (const std::exception& error) {
            // Opened again for the next frame: a server that was down may be back.
            state.archive.reset();
            if (!state.failing) {
                state.failing = true;
                tell(QStringLiteral("cannot archive the received frames: %1; reception and the log go on, and "
                                    "importing the log later adds what is missing")
                         .arg(QString::fromUtf8(error.what())));
            }
        }
    }
}

void LiveArchiver::tellArchived()
{
    {
        // More frames are queued: they say it when they are written.
        const std::lock_guard lock(mutex_);
        if (!queue_.empty())
            return;
    }
    QMetaObject::invokeMethod(
        this, [this] { emit archived(); }, Qt::QueuedConnection);
}

void LiveArchiver::tell(const QString& text)
{
    // From the archiver's thread to the thread the object lives in.
    QMetaObject::invokeMethod(this, [this, text] { emit notice(text); }, Qt::QueuedConnection);
}

} // namespace orvex::live
