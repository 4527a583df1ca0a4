#include "decode/display_slots.h"

#include <cassert>

namespace orvex {

DisplaySlot& DisplaySlots::Label(int n)
{
    assert(n >= kFirst && n <= kLast);
    return labels_[static_cast<std::size_t>(n - kFirst)];
}

const DisplaySlot& DisplaySlots::Label(int n) const
{
    assert(n >= kFirst && n <= kLast);
    return labels_[static_cast<std::size_t>(n - kFirst)];
}

void DisplaySlots::SetVisible(int first, int last, bool visible)
{
    for (int n = first; n <= last; ++n)
        Label(n).visible = visible;
}

} // namespace orvex
