#include "cli/text_output.h"

#include "decode/windows1252.h"

#include <charconv>
#include <iterator>

namespace orvex::cli {

namespace {

constexpr std::size_t kWriteSize = std::size_t{1} << 20;

} // namespace

TextOutput::TextOutput(std::ostream& out)
    : out_(out)
{
    pending_.reserve(kWriteSize + kWriteSize / 4);
}

void TextOutput::line(std::string_view windows1252)
{
    AppendWindows1252AsUtf8(windows1252, pending_);
    pending_.push_back('\n');
    writeWhenFull();
}

void TextOutput::frameHeading(std::size_t frame)
{
    char digits[24];
    const auto number = std::to_chars(std::begin(digits), std::end(digits), frame);
    pending_.append("\nFrame ").append(digits, number.ptr).push_back('\n');
    writeWhenFull();
}

void TextOutput::flush()
{
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    out_.flush();
    pending_.clear();
}

void TextOutput::writeWhenFull()
{
    if (pending_.size() < kWriteSize)
        return;
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

} // namespace orvex::cli
