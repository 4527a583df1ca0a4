#pragma once

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <utility>

namespace orvex::share {

// A worker (a QObject with an end()) on a thread of its own, for the runs that talk to a server
// and to the archive without holding up their caller: the worker is made here, moved to the
// thread, used there only through post(), and ended there (end()) before the thread stops, so
// that what it made on the thread is ended on it.
// Its owner waits for the end (a grace period, then late()); ui/left_threads.h abandons a thread at close.
template <class Worker> class WorkerThread
{
public:
    template <class... Arguments>
    explicit WorkerThread(const QString& name, Arguments&&... arguments)
        : m_worker(new Worker(std::forward<Arguments>(arguments)...))
    {
        m_thread.setObjectName(name);
        m_worker->moveToThread(&m_thread);
        m_thread.start();
    }

    // Ends as stop() does, waiting as long as that takes.
    ~WorkerThread()
    {
        stop(QDeadlineTimer(QDeadlineTimer::Forever), [] {});
    }

    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Calls call(worker) on the thread, after what was posted before.
    template <class Call> void post(Call call)
    {
        QMetaObject::invokeMethod(
            m_worker, [worker = m_worker, call = std::move(call)] { call(*worker); }, Qt::QueuedConnection);
    }

    // Calls end() on the thread, after what was posted before, then ends the thread. When that
    // takes longer than grace, late() is called here (to stop a wait the worker is in) and the
    // end is waited for. Once stopped, nothing more is posted.
    template <class Late> void stop(QDeadlineTimer grace, Late late)
    {
        if (!m_worker)
            return;
        post([](Worker& worker) {
            worker.end();
            QThread::currentThread()->quit();
        });
        if (!m_thread.wait(grace)) {
            late();
            m_thread.wait();
        }
        delete m_worker;
        m_worker = nullptr;
    }

    // For what is safe from any thread (the worker says which).
    Worker& worker() const { return *m_worker; }

private:
    QThread m_thread;
    Worker* m_worker;
};

// Calls emitIt(owner) on the owner's thread: how a worker tells its owner what happened.
template <class Owner, class Emit> void TellOwner(Owner* owner, Emit emitIt)
{
    QMetaObject::invokeMethod(
        owner, [owner, emitIt = std::move(emitIt)] { emitIt(owner); }, Qt::QueuedConnection);
}

} // namespace orvex::share
