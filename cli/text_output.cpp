#include "cli/text_output.h"

#include "decode/windows1252.h"

#include <charconv>
#include <iterator>

namespace orvex::cli {

namespace {

constexpr std::size_t kWriteSize = std::size_t{1} << 20;
constexpr std::size_t kSliceSize = std::size_t{64} << 10;

} // namespace

TextOutput::TextOutput(CheckedOutput& out)
    : out_(out)
{
    pending_.reserve(kWriteSize + 3 * kSliceSize);
}

void TextOutput::line(std::string_view windows1252)
{
    // A slice at a time: a test message may be as long as the capture, and its UTF-8 form up to
    // three times longer.
    for (std::size_t start = 0; start < windows1252.size(); start += kSliceSize) {
        AppendWindows1252AsUtf8(windows1252.substr(start, kSliceSize), pending_);
        writeWhenFull();
    }
    pending_.push_back('\n');
    writeWhenFull();
}

void TextOutput::utf8Line(std::string_view utf8)
{
    pending_.append(utf8).push_back('\n');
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
    out_.write(pending_);
    pending_.clear();
    out_.flush();
}

void TextOutput::writeWhenFull()
{
    if (pending_.size() < kWriteSize)
        return;
    out_.write(pending_);
    pending_.clear();
}

} // namespace orvex::cli
