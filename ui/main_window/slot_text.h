#pragma once

#include "decode/display_slots.h"

#include <QString>

namespace orvex::ui {

// Returns the text of a display slot, read in the character set the slot names: Windows-1252
// for the decoder's own texts and the capture's bytes, UTF-8 for a reception time written in the
// user's locale.
QString SlotText(const DisplaySlot& slot);

} // namespace orvex::ui
