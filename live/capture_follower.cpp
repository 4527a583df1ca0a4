/*
 * Follows a growing file by path and hands its new bytes on as signals. open() only takes the
 * descriptor, and begin() then starts the watches and the timer and does the first read. After
 * that the timer and both watcher signals lead to check(), which decides whether the path still
 * names the open file and reads on from offset_, or starts over at zero. An empty path_ means that
 * nothing is followed.
 */
#include "live/capture_follower.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex::live {

namespace {

// The largest piece a single received() carries.
constexpr qint64 kBlockSize = 1 << 20;

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

CaptureFollower::CaptureFollower(QObject* parent)
    : QObject(parent)
{
    checkTimer_.setInterval(kCheckIntervalMs);
    connect(&checkTimer_, &QTimer::timeout, this, &CaptureFollower::check);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &CaptureFollower::check);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &CaptureFollower::check);
}

CaptureFollower::~CaptureFollower()
{
    stop();
}

bool CaptureFollower::open(const QString& path, QString* error)
{
    stop();
    path_ = path;
    return openFile(error);
}

// Reading comes last because a received() handler may call stop(); a timer started after that
// would keep running.
void CaptureFollower::begin()
{
    reportedUnreadable_ = false;
    watch();
    checkTimer_.start();
    readNewBytes();
}

void CaptureFollower::stop()
{
    checkTimer_.stop();
    // Qt prints a warning when removePaths gets an empty list.
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    closeFile();
    // A notification that still arrives after this finds the path empty, and check() returns at
    // once.
    path_.clear();
}

bool CaptureFollower::openFile(QString* error)
{
    const QByteArray name = path_.toLocal8Bit();
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe, which the
    // file type test then refuses. O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status
    {
    };
    QString reason;
    if (fd < 0) {
        reason = SystemError(errno);
    } else if (::fstat(fd, &status) != 0) {
        reason = SystemError(errno);
    } else if (!S_ISREG(status.st_mode)) {
        reason = QStringLiteral("not a regular file");
    }
    if (!reason.isEmpty()) {
        // The descriptor is open here when fstat failed or the file is of the wrong type. The
        // reason already holds the errno text, so close cannot overwrite it.
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = QStringLiteral("cannot read capture file '%1': %2").arg(path_, reason);
        return false;
    }
    // Set only on success. The identity comes from the descriptor and not the path, so it fits the
    // file really opened even if the path was replaced meanwhile.
    fd_ = fd;
    device_ = status.st_dev;
    inode_ = status.st_ino;
    offset_ = 0;
    return true;
}

void CaptureFollower::closeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

// Watches the file, and its folder for a file replaced by a rename; a watch on a replaced file
// is dropped by the watcher, so it is set again at every check.
void CaptureFollower::watch()
{
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_))
        watcher_.addPath(path_);
    const QString folder = QFileInfo(path_).absolutePath();
    if (!watcher_.directories().contains(folder))
        watcher_.addPath(folder);
}

void CaptureFollower::check()
{
    if (path_.isEmpty())
        return;
    struct stat atPath
    {
    };
    const QByteArray name = path_.toLocal8Bit();
    if (::stat(name.constData(), &atPath) != 0) {
        // Gone for now (a rotation between rename and create, or removed): keep what was read.
        if (!reportedUnreadable_)
            emit unreadable(QStringLiteral("cannot read capture file '%1': %2").arg(path_, SystemError(errno)));
        reportedUnreadable_ = true;
        return;
    }
    // A descriptor below zero means an earlier reopen failed, so the file counts as replaced and
    // is tried again. The inode is compared along with the device because inode numbers are unique
    // only within one.
    const bool replaced = fd_ < 0 || atPath.st_dev != device_ || atPath.st_ino != inode_;
    struct stat open
    {
    };
    // With 5000 bytes read and a size of now 1200, the file was cut short and offset_ lies past
    // its end.
    const bool shrank = !replaced && ::fstat(fd_, &open) == 0 && open.st_size < offset_;
    if (replaced || shrank) {
        closeFile();
        QString error;
        if (!openFile(&error)) {
            if (!reportedUnreadable_)
                emit unreadable(error);
            reportedUnreadable_ = true;
            return;
        }
        // Sent before any byte of the new content, so receivers can drop their state first.
        emit restarted();
    }
    // Readable again, so the next failure is reported once more.
    reportedUnreadable_ = false;
    watch();
    readNewBytes();
}

void CaptureFollower::readNewBytes()
{
    QByteArray block(kBlockSize, Qt::Uninitialized);
    // Tests fd_ on each round because a received() handler may have called stop().
    while (fd_ >= 0) {
        const ssize_t got = ::pread(fd_, block.data(), static_cast<std::size_t>(block.size()), offset_);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file for now; after an error too, the next check tries again from
        // the same offset.
        if (got <= 0)
            return;
        // Moved on before the signal, so a handler that leads back here does not get the same
        // bytes twice.
        offset_ += got;
        emit received(block.left(got));
    }
}

} // namespace orvex::live
