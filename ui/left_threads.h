#pragma once

#include "archive/archive.h"

#include <QMetaObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace orvex::ui {

// What a thread that may be left running (LeaveRunning) shares with the object that started it: the
// object cancels it, which also breaks off a wait on an archive's server, and the thread says when
// it has ended.
struct LeftThreadState
{
    std::atomic<bool> cancelled{false};
    std::atomic<bool> ended{false};
    std::shared_ptr<archive::ArchiveInterrupt> interrupt = std::make_shared<archive::ArchiveInterrupt>();

    void cancel()
    {
        cancelled = true;
        interrupt->trigger();
    }
};

// Threads that no window waits for any more: a dialog that closes while its thread still waits
// on an archive's server (interrupted, it ends soon on its own) leaves the thread here instead
// of blocking the window. Those that have ended are joined at the next call, the others when
// the program exits, so that none outlives the program's end.
// For a thread a closing window abandons; share::WorkerThread is for one whose end its owner waits for.
void LeaveRunning(std::thread thread, std::shared_ptr<const LeftThreadState> state);

// How such a thread reports to the object it works for, which may go first: what it posts runs
// on the object's thread while the object is there, and is dropped once it has closed the
// outlet (in its destructor).
template <class Receiver> class ThreadOutlet
{
public:
    explicit ThreadOutlet(Receiver* receiver)
        : m_receiver(receiver)
    {
    }

    // Calls call(receiver) on the receiver's thread.
    template <class Call> void post(Call call)
    {
        const std::lock_guard lock(m_mutex);
        // A call queued before the receiver went is dropped with it.
        if (Receiver* receiver = m_receiver)
            QMetaObject::invokeMethod(
                receiver, [receiver, call = std::move(call)] { call(receiver); }, Qt::QueuedConnection);
    }

    // The receiver is going: nothing posted from now on reaches it.
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
    }

private:
    std::mutex m_mutex;
    Receiver* m_receiver;
};

} // namespace orvex::ui
