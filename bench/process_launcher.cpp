/*
 * Runs programs through a forked helper over two pipes, one request and one reply at a time. The
 * caller sends an eight-byte length and then the arguments; the helper forks again, executes the
 * program, waits for it and answers with a fixed-size Reply. Both sides come from the same process
 * image, so plain struct bytes serve as the format. The helper lives until its request pipe
 * closes.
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
    int startError;
};

// Moves size bytes at data through transfer (::read or ::write) in as many calls as it takes,
// past interrupting signals; false at an error or at the end of the file.
template <typename Byte, typename Transfer>
bool TransferAll(Transfer transfer, int fd, Byte* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t moved = transfer(fd, data, size);
        // A signal that arrives before any byte has moved is no failure, so the same call is made
        // again.
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        data += moved;
        size -= static_cast<std::size_t>(moved);
    }
    return true;
}

bool ReadAll(int fd, void* data, std::size_t size)
{
    return TransferAll(::read, fd, static_cast<char*>(data), size);
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    return TransferAll(::write, fd, static_cast<const char*>(data), size);
}

// Starts the program a request names (its arguments, each ended by a zero byte) and waits for it.
Reply Launch(std::string request)
{
    std::vector<char*> args;
    // Each argument starts one past the zero that ends the one before: "a\0bc\0" gives starts 0
    // and 2, then 5, the size, ends the loop. The pointers lead into request, so it must stay
    // unchanged until the exec.
    for (std::size_t at = 0; at < request.size(); at = request.find('\0', at) + 1)
        args.push_back(request.data() + at);
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return {0, 0, errno};
    // A failed open or exec in the child shows up as exit status 126 or 127 in waitStatus;
    // startError covers only a failed fork or wait.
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
    // Close-on-exec keeps the pipe ends out of the programs the helper starts.
    if (::pipe2(toHelper, O_CLOEXEC) != 0)
        return;
    if (::pipe2(fromHelper, O_CLOEXEC) != 0) {
        ::close(toHelper[0]);
        ::close(toHelper[1]);
        return;
    }
    helper_ = ::fork();
    // The helper must drop its copy of the request pipe's write end; while it held one, its read
    // would never see the end of the file and the destructor would wait forever.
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
    // Closing the request pipe ends the helper's loop, so this has to come before the wait that
    // reaps it.
    if (requests_ >= 0)
        ::close(requests_);
    if (replies_ >= 0)
        ::close(replies_);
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
    // The message shows the raw wait status: on Linux exit code 1 reads as 256, and death by
    // signal 9 as 9.
    if (!WIFEXITED(reply.waitStatus) || WEXITSTATUS(reply.waitStatus) != 0)
        return {false, argv[0] + " ended with wait status " + std::to_string(reply.waitStatus), 0};
    // ru_maxrss is in kilobytes on Linux.
    return {true, {}, static_cast<std::uint64_t>(reply.maxRssKilobytes) * 1024};
}

} // namespace orvex::bench
