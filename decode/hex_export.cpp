/*
 * Streams frames as hex text through one buffer into a temporary file, which then replaces the
 * target. The buffer goes to the descriptor whenever it reaches a megabyte, and once more after
 * the last frame. The closing order matters: last write, fsync, close, rename, then keep(). An
 * exception before keep() makes TemporaryFile unlink the partial file.
 */
#include "decode/hex_export.h"

#include "decode/errors.h"
#include "decode/file_descriptor.h"
#include "decode/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace {

constexpr std::size_t kFlushSize = std::size_t{1} << 20;

void WriteAll(int fd, std::string_view bytes, const std::string& path)
{
    // write() may take fewer bytes than asked, so the rest is offered again until none is left.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw CaptureError(SystemErrorText("cannot write export file", path, errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Appends the hex line of a frame and CR LF, writing the digits in place rather than one
// character at a time.
void AppendHexLine(std::string_view bytes, std::string& out)
{
    const std::size_t start = out.size();
    // Three characters a byte plus the line end: bytes 0x12 0x34 take 8, "12 34 " and CR LF, so a
    // space follows the last byte too. An empty frame gives a bare CR LF.
    out.resize(start + bytes.size() * 3 + 2);
    char* at = out.data() + start;
    for (const char c : bytes) {
        const auto hex = ByteToHex(static_cast<unsigned char>(c));
        at[0] = hex[0];
        at[1] = hex[1];
        at[2] = ' ';
        at += 3;
    }
    at[0] = '\r';
    at[1] = '\n';
}

// Removes the temporary file unless the export completed.
class TemporaryFile
{
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) { }
    ~TemporaryFile()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    void keep() { path_.clear(); }

private:
    std::string path_;
};

} // namespace

std::string ExportHexFile(const CaptureData& data)
{
    const std::string& target = data.hexFilePath;
    // mkstemp overwrites the six X's in place, so this string then holds the real name.
    std::string temporaryPath = target + ".XXXXXX";
    const int fd = ::mkstemp(temporaryPath.data());
    if (fd < 0)
        throw CaptureError(SystemErrorText("cannot create export file", target, errno));
    FileDescriptor file(fd);
    TemporaryFile temporary(temporaryPath);
    // mkstemp creates the file for its owner only; an export is an ordinary document.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    std::string buffer;
    // The extra room lets a line of up to 1024 characters cross the flush size without the buffer
    // growing.
    buffer.reserve(kFlushSize + 1024);
    data.DropReadAhead();
    for (std::size_t i = 0; i < data.frameCount; ++i) {
        AppendHexLine(data.Frame(i).decoded, buffer);
        if (buffer.size() >= kFlushSize) {
            WriteAll(fd, buffer, target);
            buffer.clear();
        }
    }
    WriteAll(fd, buffer, target);
    // EINVAL means the file does not support syncing, which is no failed write.
    if (::fsync(fd) != 0 && errno != EINVAL)
        throw CaptureError(SystemErrorText("cannot write export file", target, errno));
    if (file.close() != 0)
        throw CaptureError(SystemErrorText("cannot write export file", target, errno));
    if (::rename(temporaryPath.c_str(), target.c_str()) != 0)
        throw CaptureError(SystemErrorText("cannot replace export file", target, errno));
    temporary.keep();
    return " Writing " + FileNamePart(target);
}

} // namespace orvex
