#pragma once

#include "cli/text_output.h"
#include "decode/display_slots.h"

#include <cstddef>

namespace orvex::cli {

// Prints "Frame N" and the slots the window shows below the header for the frame just decoded.
void PrintFrame(const DisplaySlots& slots, std::size_t frame, TextLines& output);

} // namespace orvex::cli
