#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>

namespace orvex::share {

// The sender's time: the wall clock that dates answers and attempts, and the waits between
// requests. Tests give one whose time moves only when the sender waits, so that no test waits
// for real seconds.
class ShareClock : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Milliseconds since 1970-01-01 00:00:00 UTC.
    virtual std::int64_t nowMs() const = 0;
    // Emits waited() once, after delay; a wait replaces the one before.
    virtual void wait(std::chrono::milliseconds delay) = 0;
    virtual void cancelWait() = 0;

signals:
    void waited();
};

class SystemShareClock : public ShareClock
{
    Q_OBJECT

public:
    explicit SystemShareClock(QObject* parent = nullptr);

    std::int64_t nowMs() const override;
    void wait(std::chrono::milliseconds delay) override;
    void cancelWait() override;

private:
    QTimer timer_;
};

} // namespace orvex::share
