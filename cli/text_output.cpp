/*
 * Gathers output lines in text_ and hands them on in pieces of about 1 MiB. The TextLines methods
 * call pieceAdded after appending, and TextOutput's version writes and clears the buffer once it
 * holds kWriteSize; flush sends the rest.
 */
#include "cli/text_output.h"

#include "decode/windows1252.h"

#include <charconv>
#include <iterator>

namespace orvex::cli {

namespace {

constexpr std::size_t kWriteSize = std::size_t{1} << 20;
constexpr std::size_t kSliceSize = std::size_t{64} << 10;

} // namespace

void TextLines::line(std::string_view windows1252)
{
    // A slice at a time: a test message may be as long as the capture, and its UTF-8 form up to
    // three times longer.
    for (std::size_t start = 0; start < windows1252.size(); start += kSliceSize) {
        AppendWindows1252AsUtf8(windows1252.substr(start, kSliceSize), text_);
        pieceAdded();
    }
    text_.push_back('\n');
    pieceAdded();
}

void TextLines::utf8Line(std::string_view utf8)
{
    text_.append(utf8).push_back('\n');
    pieceAdded();
}

void TextLines::frameHeading(std::size_t frame)
{
    // A 64-bit number has at most 20 digits, so to_chars cannot run out of room.
    char digits[24];
    const auto number = std::to_chars(std::begin(digits), std::end(digits), frame);
    text_.append("\nFrame ").append(digits, number.ptr).push_back('\n');
    pieceAdded();
}

TextOutput::TextOutput(CheckedOutput& out)
    : TextLines(pending)
    , out_(out)
{
    // Room for a nearly full buffer and one slice grown threefold, 1024 + 3 * 64 = 1216 KiB, so
    // that line need not reallocate.
    text_.reserve(kWriteSize + 3 * kSliceSize);
}

void TextOutput::write(std::string_view utf8)
{
    // The gathered lines go first to keep the order; utf8 then skips the buffer.
    out_.write(text_);
    text_.clear();
    out_.write(utf8);
}

void TextOutput::flush()
{
    out_.write(text_);
    text_.clear();
    out_.flush();
}

void TextOutput::pieceAdded()
{
    if (text_.size() < kWriteSize)
        return;
    out_.write(text_);
    text_.clear();
}

} // namespace orvex::cli
