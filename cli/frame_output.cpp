/*
 * Writes a frame's heading, slot 3 whatever its visible flag, then the visible slots from 6 to
 * kLast.
 */
#include "cli/frame_output.h"

namespace orvex::cli {

void PrintFrame(const DisplaySlots& slots, std::size_t frame, TextLines& output)
{
    output.frameHeading(frame);
    output.line(slots.Label(3));
    for (int n = 6; n <= DisplaySlots::kLast; ++n) {
        if (slots.Label(n).visible)
            output.line(slots.Label(n));
    }
}

} // namespace orvex::cli
