/*
 * Carries a signal from its handler to the event loop through a non-blocking pipe. The constructor
 * makes the pipe before it installs the handlers, and the destructor undoes this in reverse.
 */
#include "cli/signal_pipe.h"

#include "cli/exit_status.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvex::cli {

namespace {

// File-wide because a handler is given just the signal number; hence one SignalPipe at a time.
volatile sig_atomic_t writeFd = -1;

void OnSignal(int number)
{
    // The write may change errno under the code that was interrupted.
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    // Only async-signal-safe calls here; a full pipe already holds a stop request.
    [[maybe_unused]] const ssize_t written = ::write(writeFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalPipe::SignalPipe()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        openErrno_ = errno;
        return;
    }
    readFd_ = fds[0];
    writeFd = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SignalPipe::onReadable);

    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &oldPipe_);
}

SignalPipe::~SignalPipe()
{
    // Without a pipe no handler was installed, so there is nothing to restore.
    if (readFd_ < 0)
        return;
    // The old handlers return before the pipe closes, so no signal writes to a closed descriptor.
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
    sigaction(SIGPIPE, &oldPipe_, nullptr);
    notifier_.reset();
    ::close(writeFd);
    writeFd = -1;
    ::close(readFd_);
}

bool SignalPipe::reportIfInvalid(std::ostream& err) const
{
    if (isValid())
        return true;
    err << kProgram << "cannot watch for Ctrl-C: " << std::strerror(openErrno_) << std::endl;
    return false;
}

void SignalPipe::onReadable()
{
    char byte = 0;
    if (::read(readFd_, &byte, 1) == 1)
        emit stopAsked(byte);
}

} // namespace orvex::cli
