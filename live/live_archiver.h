#pragma once

#include "share/share_settings.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orvex::live {

// Where live reception archives its frames: the archive (empty for the default one) and the
// call sign they are filed under.
struct ArchiveTarget
{
    QString location;
    QString station;
    // Shares the archived frames with the SatNOGS DB too (see LiveSharer); empty: not shared.
    std::optional<share::ShareSettings> sharing;
};

// Puts the satellite frames of live reception into the station archive on a thread of its own,
// so that a slow or unreachable archive never holds up reception. When the archive fails, the
// frames go on being received and logged: notice() says so once, and once more when it works
// again; importing the log later fills the gap.
class LiveArchiver : public QObject
{
    Q_OBJECT

public:
    explicit LiveArchiver(const ArchiveTarget& target, QObject* parent = nullptr);
    // Writes what is still queued, then ends the thread.
    ~LiveArchiver() override;

    // A frame received from a modem, with its reception time (ms since 1970 UTC, or INT64_MIN
    // when unknown) and the log it was written to (empty when none).
    void addFrame(std::string_view bytes, std::int64_t timeMs, const QString& logPath);
    // A followed capture grew: its new records are imported (see Archive::importCapture).
    void importCapture(const QString& path);

signals:
    void notice(const QString& text);
    // Frames went into the archive; once for the frames written together.
    void archived();

private:
    struct Item
    {
        std::string bytes;
        std::int64_t timeMs = 0;
        std::string path;
        bool import = false;
    };

    void enqueue(Item item);
    void run();
    void write(const Item& item);
    void tell(const QString& text);
    void tellArchived();

    std::string location_;
    std::string station_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace orvex::live
