#pragma once

#include <array>
#include <cstddef>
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

// The outputs that decoding writes, by role, and the shown state of the frame selector. The
// desktop program binds each slot to a label of its own; the command line prints the shown ones.
struct DisplaySlots
{
    // As many telemetry lines as the longest beacon has fields.
    static constexpr std::size_t kTelemetryLines = 15;
    static constexpr std::size_t kCount = 6 + kTelemetryLines;

    DisplaySlot frameNumber; // the number of the frame on display
    DisplaySlot selectorCaption; // the "choose a frame" prompt beside the selector
    DisplaySlot receptionTime;
    DisplaySlot frameCount; // how many frames the capture holds, or the running count of a load
    DisplaySlot captureHeader; // the capture's AX.25 header, or why the file is not a capture
    DisplaySlot payloadHeading; // the kind of payload, or why the frame cannot be shown
    std::array<DisplaySlot, kTelemetryLines> telemetry; // one line per beacon field, or a message
    bool frameSelectorVisible = false;

    // Returns every slot, the six above the telemetry first and then the telemetry lines in order.
    std::array<DisplaySlot*, kCount> all();
    std::array<const DisplaySlot*, kCount> all() const;

    // Hides and empties every telemetry line; each keeps its buffer for the next frame.
    void clearTelemetry();
};

} // namespace orvex
