#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/types.h>

namespace orvex::live {

// Reads a capture file that another logger is still writing, from its start and then whatever
// is appended, told by file-change notification with a size check every half second as the
// fallback (notifications do not reach across every file system). A file that shrinks or is
// replaced by another one at its path (log rotation) is read again from its start.
class CaptureFollower : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCheckIntervalMs = 500;

    explicit CaptureFollower(QObject* parent = nullptr);
    ~CaptureFollower() override;

    // Opens the file; returns false with the reason when it cannot be opened or is not a
    // regular file.
    bool open(const QString& path, QString* error);
    // Reads what the opened file holds (received() before this returns), then follows it.
    void begin();
    void stop();

signals:
    // The next bytes of the file, in order.
    void received(const QByteArray& bytes);
    // The file shrank or was replaced: what follows is read from its start.
    void restarted();
    // The path cannot be read any more (removed, no access); it is checked again until it can.
    void unreadable(const QString& reason);

private:
    bool openFile(QString* error);
    void closeFile();
    void check();
    void readNewBytes();
    void watch();

    QString path_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    qint64 offset_ = 0;
    bool reportedUnreadable_ = false;
    QFileSystemWatcher watcher_;
    QTimer checkTimer_;
};

} // namespace orvex::live
