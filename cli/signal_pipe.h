#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <ostream>

namespace orvex::cli {

// Turns SIGINT and SIGTERM into a Qt signal on the event loop: the handler only writes the
// signal's number into a pipe, which the loop watches. SIGPIPE is ignored meanwhile, so that a
// closed output shows as a failed write. The former handlers come back when it goes.
class SignalPipe : public QObject
{
    Q_OBJECT

public:
    SignalPipe();
    ~SignalPipe() override;

    bool isValid() const { return notifier_ != nullptr; }
    // Returns isValid(), having written why not to err when it is false.
    bool reportIfInvalid(std::ostream& err) const;

signals:
    void stopAsked(int signalNumber);

private:
    void onReadable();

    int readFd_ = -1;
    int openErrno_ = 0; // why the pipe could not be made
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction oldInt_
    {
    };
    struct sigaction oldTerm_
    {
    };
    struct sigaction oldPipe_
    {
    };
};

} // namespace orvex::cli
