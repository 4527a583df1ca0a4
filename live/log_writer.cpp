#include "live/log_writer.h"

#include "decode/log_repair.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvex::live {

namespace {

constexpr int kSyncIntervalMs = 1000;

QString SystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all the bytes in as few write() calls as the file takes: one, for a regular file that
// has room.
bool WriteAll(int fd, std::string_view bytes, int& error)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

LogWriter::LogWriter(QObject* parent)
    : QObject(parent)
{
    syncTimer_.setInterval(kSyncIntervalMs);
    connect(&syncTimer_, &QTimer::timeout, this, &LogWriter::sync);
}

LogWriter::~LogWriter()
{
    close();
}

bool LogWriter::open(const QString& path, QString* error)
{
    close();
    const QByteArray name = path.toLocal8Bit();
    const std::string closer = CloserForUnfinishedRecord(name.toStdString());
    // Non-blocking only while it opens, so that a FIFO without a reader is refused at once.
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot open the log '%1': %2").arg(path, SystemError(errno));
        return false;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    fd_ = fd;
    path_ = path;
    syncTimer_.start();
    if (!closer.empty())
        write(closer);
    return isOpen();
}

void LogWriter::write(std::string_view records)
{
    if (fd_ < 0)
        return;
    int error = 0;
    if (!WriteAll(fd_, records, error)) {
        fail(QStringLiteral("cannot write the log '%1'"), error);
        return;
    }
    unsynced_ = true;
}

void LogWriter::sync()
{
    if (fd_ < 0 || !unsynced_)
        return;
    unsynced_ = false;
    // A log on a pipe or a terminal has nothing to sync.
    if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        fail(QStringLiteral("cannot save the log '%1' to disk"), errno);
}

void LogWriter::close()
{
    if (fd_ < 0)
        return;
    sync();
    syncTimer_.stop();
    if (fd_ >= 0 && ::close(fd_) != 0) {
        const int error = errno;
        fd_ = -1;
        emit failed(QStringLiteral("cannot close the log '%1': %2").arg(path_, SystemError(error)));
    }
    fd_ = -1;
}

void LogWriter::fail(const QString& what, int error)
{
    syncTimer_.stop();
    ::close(fd_);
    fd_ = -1;
    emit failed(what.arg(path_) + QStringLiteral(": ") + SystemError(error) + QStringLiteral("; logging stopped"));
}

} // namespace orvex::live
