#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>

namespace orvex {

// The character set of a slot's text. The core's own texts and the bytes of a capture are
// Windows-1252; a reception time written by the C library in the user's locale is carried as UTF-8,
// since the locale's character set may be one Windows-1252 cannot hold (Japanese, Korean, Thai...).
enum class TextEncoding : std::uint8_t {
    Windows1252,
    Utf8,
};

// One text output of the main window: a label's text, the character set it is in, and whether
// it shows.
struct DisplaySlot
{
    std::string text;
    TextEncoding encoding = TextEncoding::Windows1252;
    bool visible = false;
};

// The outputs that decoding writes: the labels Label1 to Label21 and the shown state of the
// frame selector UpDown1. The desktop program binds each to its control; the command line
// prints the shown ones.
struct DisplaySlots
{
    static constexpr int kFirst = 1;
    static constexpr int kLast = 21;

    // Returns slot LabelN, for n from 1 to 21. Inline: decoding a frame looks up slots often.
    DisplaySlot& Label(int n)
    {
        assert(n >= kFirst && n <= kLast);
        return labels_[static_cast<std::size_t>(n - kFirst)];
    }
    const DisplaySlot& Label(int n) const
    {
        assert(n >= kFirst && n <= kLast);
        return labels_[static_cast<std::size_t>(n - kFirst)];
    }

    // Shows or hides LabelFirst to LabelLast.
    void SetVisible(int first, int last, bool visible);

    bool UpDown1Visible = false;

private:
    std::array<DisplaySlot, kLast> labels_ {};
};

} // namespace orvex
