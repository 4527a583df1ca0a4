#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <string_view>

namespace orvex::live {

// Appends whole records to a capture log. Each record goes out whole in one write() on a file
// opened for appending (with the others completed at the same time), so a kill at any moment
// leaves at most the records being written unfinished;
// the data reach the disk (fdatasync) within a second of their write and when the log closes.
class LogWriter : public QObject
{
    Q_OBJECT

public:
    explicit LogWriter(QObject* parent = nullptr);
    ~LogWriter() override;

    // Opens path as given for appending, creating it with mode 0666 less the umask. A log that
    // ends inside a record (its logger was killed while it wrote) gets that record closed
    // first, so that what is appended reads as it was written. Returns false with the reason.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return fd_ >= 0; }
    const QString& path() const { return path_; }

    // Appends whole records in one write(). On a failure the log is closed, what was written before stays, and
    // failed() says why; later records are not logged.
    void write(std::string_view records);
    // Flushes to disk and closes; failed() reports a late write error.
    void close();

signals:
    void failed(const QString& reason);

private:
    void sync();
    void fail(const QString& what, int error);

    int fd_ = -1;
    QString path_;
    bool unsynced_ = false;
    QTimer syncTimer_;
};

} // namespace orvex::live
