#include "share/share_clock.h"

#include <QDateTime>

namespace orvex::share {

SystemShareClock::SystemShareClock(QObject* parent)
    : ShareClock(parent)
{
    timer_.setSingleShot(true);
    // Back-off waits of a minute need no more than a second's precision, but the 100 ms between
    // requests does.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ShareClock::waited);
}

std::int64_t SystemShareClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

void SystemShareClock::wait(std::chrono::milliseconds delay)
{
    timer_.start(delay);
}

void SystemShareClock::cancelWait()
{
    timer_.stop();
}

} // namespace orvex::share
