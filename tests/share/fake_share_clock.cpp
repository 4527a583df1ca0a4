/*
 * Turns a requested wait into a zero-length timer that moves the time on; a later wait or a cancel
 * changes waitNumber_, so a timer already queued does nothing.
 */
#include "tests/share/fake_share_clock.h"

#include <QTimer>

namespace orvex::test {

FakeShareClock::FakeShareClock(std::int64_t startMs, QObject* parent)
    : ShareClock(parent)
    , nowMs_(startMs)
{
}

void FakeShareClock::wait(std::chrono::milliseconds delay)
{
    waits_.push_back(delay);
    const unsigned number = ++waitNumber_;
    QTimer::singleShot(0, this, [this, number, delay] {
        if (number != waitNumber_)
            return;
        nowMs_ += delay.count();
        emit waited();
    });
}

void FakeShareClock::cancelWait()
{
    ++waitNumber_;
}

} // namespace orvex::test
