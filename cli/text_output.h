#pragma once

#include "cli/checked_output.h"
#include "decode/display_slots.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace orvex::cli {

// Collects the decoder's output lines and hands them to the output in large pieces: decoding a
// big capture prints millions of short lines, and one stream insertion per line would cost more
// than the decoding. Each piece is a checked write, so a failure in the middle of a long output
// throws OutputError there.
class TextOutput
{
public:
    explicit TextOutput(CheckedOutput& out);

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
    // Writes what was collected and flushes the output.
    void flush();

private:
    void writeWhenFull();

    CheckedOutput& out_;
    std::string pending_;
};

} // namespace orvex::cli
