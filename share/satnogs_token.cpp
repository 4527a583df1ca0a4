/*
 * Keeps an API token in a small private file and picks the one a command uses. ChooseToken takes
 * the file given, the environment variable or the default file, and reads files through
 * ReadTokenFile. WriteTokenFile goes through a temporary file and a rename, so a reader meets the
 * old content or the new. Failures come back as text that names the path and the system's reason,
 * and HideToken masks the token in other text.
 */
#include "share/satnogs_token.h"

#include "decode/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex::share {

namespace {

constexpr const char* kTokenVariable = "SATNOGS_DB_TOKEN";
// A token is 40 hex digits; a file much bigger than that is not a token file.
constexpr std::size_t kLongestTokenFile = 4096;

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view Trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The error number is a parameter because a close() or unlink() made before the message is built
// may change errno.
std::string Failure(const std::string& what, const std::string& path, int error)
{
    return what + " '" + path + "': " + std::strerror(error);
}

// One write() may take only part of the bytes, so the loop drops what was taken and goes on with
// the rest. On false, errno tells why.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::string DefaultTokenPath()
{
    return XdgBaseDir("XDG_CONFIG_HOME", ".config") + "/orvex/satnogs-db-token";
}

TokenRead ReadTokenFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        return {std::nullopt, Failure("cannot read the token file", path, errno)};
    }
    std::string content;
    char buffer[1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved before close(), which may set errno anew.
            const int error = errno;
            ::close(fd);
            return {std::nullopt, Failure("cannot read the token file", path, error)};
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
        // Checked after each chunk, so a huge file or an endless device is given up after at most
        // 1024 bytes past the limit. Exactly 4096 bytes still pass.
        if (content.size() > kLongestTokenFile) {
            ::close(fd);
            return {std::nullopt,
                "the token file '" + path + "' is no token file: it is longer than " + std::to_string(kLongestTokenFile)
                    + " bytes"};
        }
    }
    ::close(fd);
    const std::string_view token = Trimmed(content);
    if (token.empty())
        return {};
    // Copied, as the view points into content, which ends with this function.
    return {std::string(token), {}};
}

std::string WriteTokenFile(const std::string& path, std::string_view token)
{
    const std::filesystem::path target(path);
    std::error_code error;
    // Only a folder made here gets mode 0700; one that exists keeps its own mode.
    if (target.has_parent_path() && !std::filesystem::exists(target.parent_path(), error)) {
        std::filesystem::create_directories(target.parent_path(), error);
        if (error)
            return "cannot make the folder of the token file '" + path + "': " + error.message();
        ::chmod(target.parent_path().c_str(), 0700);
    }
    // Beside the target, because rename() replaces a file in one step only within one file system.
    // A leftover from an interrupted write is removed first, or O_EXCL would make open() fail.
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Failure("cannot write the token file", temporary, errno);
    // The mode is set again: the umask may have taken bits off, never added any.
    const bool written
        = ::fchmod(fd, 0600) == 0 && WriteAll(fd, std::string(Trimmed(token)) + "\n") && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        return Failure("cannot write the token file", temporary, written ? errno : writeError);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return Failure("cannot write the token file", path, renameError);
    }
    return {};
}

std::string RemoveTokenFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return Failure("cannot remove the token file", path, errno);
    return {};
}

TokenChoice ChooseToken(const std::optional<std::string>& tokenFile)
{
    TokenChoice choice;
    if (!tokenFile) {
        // A variable that is unset, empty or holds only blanks falls through to the default file.
        if (const char* variable = std::getenv(kTokenVariable); variable && !Trimmed(variable).empty()) {
            choice.token = std::string(Trimmed(variable));
            choice.source = kTokenVariable;
            return choice;
        }
    }
    const std::string path = tokenFile ? *tokenFile : DefaultTokenPath();
    // A file given must be there; the default one may be missing.
    if (tokenFile && ::access(path.c_str(), F_OK) != 0) {
        choice.error = Failure("cannot read the token file", path, errno);
        choice.source = "the file " + path;
        return choice;
    }
    TokenRead read = ReadTokenFile(path);
    choice.token = std::move(read.token);
    choice.error = std::move(read.error);
    choice.source = "the file " + path;
    return choice;
}

std::string HideToken(std::string text, std::string_view token)
{
    if (token.empty())
        return text;
    // The search resumes after the three stars just put in, so they are not searched again and the
    // loop ends even for a token of stars.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 3))
        text.replace(at, token.size(), "***");
    return text;
}

} // namespace orvex::share
