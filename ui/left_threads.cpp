/*
 * Keeps abandoned threads in one process-wide list, so that each is joined rather than detached. A
 * call with a joinable thread first joins the listed ones whose state says ended, then adds the
 * new one; the list's destructor joins the rest at exit.
 */
#include "ui/left_threads.h"

#include <mutex>
#include <utility>
#include <vector>

namespace orvex::ui {

namespace {

class LeftThreads
{
public:
    ~LeftThreads()
    {
        for (Left& left : m_threads)
            left.thread.join();
    }

    void add(std::thread thread, std::shared_ptr<const LeftThreadState> state)
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_threads, [](Left& left) {
            if (!left.state->ended)
                return false;
            // Joined first, because destroying or overwriting a joinable std::thread calls
            // std::terminate.
            left.thread.join();
            return true;
        });
        m_threads.push_back({std::move(thread), std::move(state)});
    }

private:
    struct Left
    {
        std::thread thread;
        std::shared_ptr<const LeftThreadState> state;
    };

    std::mutex m_mutex;
    std::vector<Left> m_threads;
};

} // namespace

void LeaveRunning(std::thread thread, std::shared_ptr<const LeftThreadState> state)
{
    if (!thread.joinable())
        return;
    static LeftThreads threads;
    threads.add(std::move(thread), std::move(state));
}

} // namespace orvex::ui
