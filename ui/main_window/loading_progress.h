#pragma once

#include <QElapsedTimer>

#include <chrono>
#include <cstddef>

namespace orvex::ui {

// Tells when the running frame count is due for a repaint while a capture is read. The reader
// reports after every record; asking the clock that often would cost more than the reading,
// so it is asked only every few records.
class RepaintThrottle
{
public:
    static constexpr std::size_t kRecordsPerClockCheck = 64;

    explicit RepaintThrottle(std::chrono::milliseconds interval);

    // Counts one record; true when the interval has passed since the last repaint.
    bool due();

private:
    QElapsedTimer m_clock;
    qint64 m_interval;
    std::size_t m_records = 0;
};

// Marks the window busy while a capture is read: a busy cursor, and a flag that keeps
// handlers from starting another load meanwhile.
class LoadingGuard
{
public:
    explicit LoadingGuard(bool& loading);
    ~LoadingGuard();
    LoadingGuard(const LoadingGuard&) = delete;
    LoadingGuard& operator=(const LoadingGuard&) = delete;

private:
    bool& m_loading;
};

} // namespace orvex::ui
