#pragma once

#include "share/share_clock.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace orvex::test {

// A sender's clock whose time moves only when the sender waits: each wait ends at once (from the
// event loop) and moves the time on by its length. The waits asked for are kept.
class FakeShareClock : public share::ShareClock
{
    Q_OBJECT

public:
    explicit FakeShareClock(std::int64_t startMs, QObject* parent = nullptr);

    std::int64_t nowMs() const override { return nowMs_; }
    void wait(std::chrono::milliseconds delay) override;
    void cancelWait() override;

    void advance(std::chrono::milliseconds by) { nowMs_ += by.count(); }
    const std::vector<std::chrono::milliseconds>& waits() const { return waits_; }

private:
    std::int64_t nowMs_;
    std::vector<std::chrono::milliseconds> waits_;
    unsigned waitNumber_ = 0;
};

} // namespace orvex::test
