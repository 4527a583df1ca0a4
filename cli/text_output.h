#pragma once

#include "decode/display_slots.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace orvex::cli {

// Collects the decoder's output lines and hands them to a stream in large pieces: decoding a big
// capture prints millions of short lines, and one stream insertion per line would cost more than
// the decoding.
class TextOutput
{
public:
    explicit TextOutput(std::ostream& out);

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
    // Writes what was collected to the stream and flushes it.
    void flush();

private:
    void writeWhenFull();

    std::ostream& out_;
    std::string pending_;
};

} // namespace orvex::cli
