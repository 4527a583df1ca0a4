#include "cli/frame_output.h"

namespace orvex::cli {

void PrintFrame(const DisplaySlots& slots, std::size_t frame, TextLines& output)
{
    output.frameHeading(frame);
    output.line(slots.receptionTime);
    // Decoding always shows the heading, and the telemetry lines the frame fills.
    output.line(slots.payloadHeading);
    for (const DisplaySlot& line : slots.telemetry) {
        if (line.visible)
            output.line(line);
    }
}

} // namespace orvex::cli
