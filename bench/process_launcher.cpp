/*
 * Starts programs through a forked helper, joined to this process by two pipes. run() writes a
 * 64-bit length and the arguments; ServeRequests reads them in the helper, Launch forks and
 * executes the program, and one fixed-size Reply comes back. Requests and replies strictly
 * alternate, so calls to run() must not overlap.
 */
#include "bench/process_launcher.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvex::bench {

namespace {

// What the helper sends back for one program.
struct Reply
{
    int waitStatus;
    long maxRssKilobytes;
    // The errno of a failed fork or wait, otherwise 0. A failed exec appears as exit code 127 in
    // waitStatus instead.
    int startError;
};

// Loops because a pipe may deliver fewer bytes than asked for. Returns false on end of file or an
// error, when data may be partly filled.
bool ReadAll(int fd, void* data, std::size_t size)
{
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, at, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Starts the program a request names (its arguments, each ended by a zero byte) and waits for it.
Reply Launch(std::string request)
{
    std::vector<char*> args;
    // Each step lands just past a zero byte: "a\0bc\0" gives offsets 0 and 2, then 5, the size,
    // which ends the loop. The pointers refer into request, so it must not change before the exec.
    for (std::size_t at = 0; at < request.size(); at = request.find('\0', at) + 1)
        args.push_back(request.data() + at);
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return {0, 0, errno};
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0)
            ::_exit(126);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage
    {
    };
    // wait4 reports the usage of this child alone, not the largest of all children so far.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return {0, 0, errno};
    }
    return {status, usage.ru_maxrss, 0};
}

[[noreturn]] void ServeRequests(int requests, int replies)
{
    std::uint64_t size = 0;
    while (ReadAll(requests, &size, sizeof size)) {
        std::string request(size, '\0');
        if (!ReadAll(requests, request.data(), size))
            break;
        const Reply reply = Launch(std::move(request));
        if (!WriteAll(replies, &reply, sizeof reply))
            break;
    }
    ::_exit(0);
}

} // namespace

ProcessLauncher::ProcessLauncher()
{
    int toHelper[2];
    int fromHelper[2];
    if (::pipe2(toHelper, O_CLOEXEC) != 0)
        return;
    if (::pipe2(fromHelper, O_CLOEXEC) != 0) {
        ::close(toHelper[0]);
        ::close(toHelper[1]);
        return;
    }
    helper_ = ::fork();
    // The helper must drop its copy of the request pipe's write end, or it would never see end of
    // file and the destructor would wait forever.
    if (helper_ == 0) {
        ::close(toHelper[1]);
        ::close(fromHelper[0]);
        ServeRequests(toHelper[0], fromHelper[1]);
    }
    ::close(toHelper[0]);
    ::close(fromHelper[1]);
    requests_ = toHelper[1];
    replies_ = fromHelper[0];
}

ProcessLauncher::~ProcessLauncher()
{
    if (requests_ >= 0)
        ::close(requests_);
    if (replies_ >= 0)
        ::close(replies_);
    // Closing the request pipe above ends the helper's loop, so this wait comes last.
    if (helper_ > 0)
        ::waitpid(helper_, nullptr, 0);
}

ProcessRun ProcessLauncher::run(const std::vector<std::string>& argv)
{
    if (helper_ <= 0)
        return {false, "the process launcher could not be started", 0};
    std::string request;
    for (const std::string& arg : argv)
        request.append(arg).push_back('\0');
    const std::uint64_t size = request.size();
    Reply reply{};
    if (!WriteAll(requests_, &size, sizeof size) || !WriteAll(requests_, request.data(), request.size())
        || !ReadAll(replies_, &reply, sizeof reply))
        return {false, "the process launcher stopped", 0};
    if (reply.startError != 0)
        return {false, argv[0] + ": " + std::strerror(reply.startError), 0};
    // The message holds the raw status: on Linux exit code 127 reads 32512.
    if (!WIFEXITED(reply.waitStatus) || WEXITSTATUS(reply.waitStatus) != 0)
        return {false, argv[0] + " ended with wait status " + std::to_string(reply.waitStatus), 0};
    // ru_maxrss is in kilobytes on Linux.
    return {true, {}, static_cast<std::uint64_t>(reply.maxRssKilobytes) * 1024};
}

} // namespace orvex::bench
