#pragma once

#include "cli/checked_output.h"
#include "decode/display_slots.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::cli {

// Builds the decoder's output lines as UTF-8 text, appended to a string.
class TextLines
{
public:
    explicit TextLines(std::string& text)
        : text_(text)
    {
    }
    virtual ~TextLines() = default;
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;

    // Adds a Windows-1252 text converted to UTF-8, then a line break.
    void line(std::string_view windows1252);
    // Adds a UTF-8 text as it is, then a line break.
    void utf8Line(std::string_view utf8);
    // Adds a slot's text as UTF-8, converted when it is Windows-1252, then a line break.
    void line(const DisplaySlot& slot)
    {
        if (slot.encoding == TextEncoding::Utf8)
            utf8Line(slot.text);
        else
            line(slot.text);
    }
    // Adds an empty line, then "Frame N".
    void frameHeading(std::size_t frame);

protected:
    // Called after every piece added: a long line is added a slice at a time.
    virtual void pieceAdded() { }

    std::string& text_;
};

// What TextOutput collects, made before the lines that are added to it.
struct PendingText
{
    std::string pending;
};

// Collects the decoder's output lines and hands them to the output in large pieces: decoding a
// big capture prints millions of short lines, and one stream insertion per line would cost more
// than the decoding. Each piece is a checked write, so a failure in the middle of a long output
// throws OutputError there.
class TextOutput : private PendingText, public TextLines
{
public:
    explicit TextOutput(CheckedOutput& out);

    // Writes text built elsewhere, after what was collected.
    void write(std::string_view utf8);
    // Writes what was collected and flushes the output.
    void flush();

private:
    void pieceAdded() override;

    CheckedOutput& out_;
};

} // namespace orvex::cli
