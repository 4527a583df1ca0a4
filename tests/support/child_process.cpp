/*
 * Runs a function in a forked process and carries the string it returns back through a pipe, with
 * the exit status telling success from failure. The child writes its text and exits; the parent
 * reads until the pipe ends and only then waits, so a text larger than the pipe holds cannot block
 * both. Giving up root is a step that the function takes for itself inside the child.
 */
#include "tests/support/child_process.h"

#include <exception>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvex::test {

namespace {

// The user and group "nobody" on Debian.
constexpr uid_t kNobodyUser = 65534;
constexpr gid_t kNobodyGroup = 65534;

bool WriteAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        // write may take only part of the text, so the loop goes on from the first byte not yet
        // taken.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0)
            return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string RunInChild(const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return "child failed: no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "child failed: no fork";
    if (child == 0) {
        // The child never returns into the test program, whatever body does.
        ::close(channel[0]);
        try {
            ::_exit(WriteAll(channel[1], body()) ? 0 : 1);
        } catch (const std::exception& error) {
            WriteAll(channel[1], std::string("exception: ") + error.what());
        } catch (...) {
        }
        ::_exit(2);
    }
    ::close(channel[1]);
    // The parent's own write end is closed by now; while it stayed open, read would never report
    // the end of the pipe.
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The text below carries the raw wait status: on Linux, exit code 2 appears as 512.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed with status " + std::to_string(status) + ": " + text;
    return text;
}

bool DropRootPrivileges()
{
    if (::geteuid() != 0)
        return true;
    // The user goes last: dropping the supplementary groups and changing the group both need root,
    // which setuid gives up for good.
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyGroup) == 0 && ::setuid(kNobodyUser) == 0;
}

} // namespace orvex::test
