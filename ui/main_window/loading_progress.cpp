/*
 * Limits how often progress is repainted, and holds the busy flag and cursor for the length of a
 * scope.
 */
#include "ui/main_window/loading_progress.h"

#include <QApplication>

namespace orvex::ui {

RepaintThrottle::RepaintThrottle(std::chrono::milliseconds interval)
    : m_interval(interval.count())
{
    m_clock.start();
}

bool RepaintThrottle::due()
{
    // The clock is read only at records 64, 128 and so on.
    if (++m_records % kRecordsPerClockCheck != 0 || m_clock.elapsed() < m_interval)
        return false;
    m_clock.restart();
    return true;
}

LoadingGuard::LoadingGuard(bool& loading)
    : m_loading(loading)
{
    m_loading = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

LoadingGuard::~LoadingGuard()
{
    QApplication::restoreOverrideCursor();
    m_loading = false;
}

} // namespace orvex::ui
