/*
 * Shows or hides a run of labels, both ends included; nothing changes when first is above last.
 */
#include "decode/display_slots.h"

namespace orvex {

void DisplaySlots::SetVisible(int first, int last, bool visible)
{
    for (int n = first; n <= last; ++n)
        Label(n).visible = visible;
}

} // namespace orvex
