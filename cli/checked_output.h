#pragma once

#include <ostream>
#include <stdexcept>
#include <string_view>

namespace orvex::cli {

// A write to orvex-decode's output failed. what() is the system's text for the reason, such as
// "No space left on device".
class OutputError : public std::runtime_error
{
public:
    explicit OutputError(int errorNumber);
    int errorNumber() const { return errorNumber_; }

private:
    int errorNumber_;
};

// Every piece of orvex-decode's standard output goes through one of these: a write or flush that
// the stream refuses throws OutputError at once, so the program stops there and RunCli reports
// it. The reason comes from the stream's buffer when it is an FdOutputBuffer; any other stream
// that fails gives EIO.
class CheckedOutput
{
public:
    explicit CheckedOutput(std::ostream& out);

    void write(std::string_view text);
    void flush();

private:
    void throwIfFailed() const;

    std::ostream& out_;
};

} // namespace orvex::cli
