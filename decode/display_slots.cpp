/*
 * Lists a slot set as pointers into the object itself, valid only while that object lives and
 * stays in place, and blanks its telemetry lines.
 */
#include "decode/display_slots.h"

namespace orvex {

namespace {

// Lists the slots of a DisplaySlots, mutable or const alike.
template <typename Slots> auto AllSlots(Slots& slots)
{
    using Pointer = decltype(&slots.frameNumber);
    std::array<Pointer, DisplaySlots::kCount> all{&slots.frameNumber, &slots.selectorCaption, &slots.receptionTime,
        &slots.frameCount, &slots.captureHeader, &slots.payloadHeading};
    for (std::size_t i = 0; i < DisplaySlots::kTelemetryLines; ++i)
        all[DisplaySlots::kCount - DisplaySlots::kTelemetryLines + i] = &slots.telemetry[i];
    return all;
}

} // namespace

std::array<DisplaySlot*, DisplaySlots::kCount> DisplaySlots::all()
{
    return AllSlots(*this);
}

std::array<const DisplaySlot*, DisplaySlots::kCount> DisplaySlots::all() const
{
    return AllSlots(*this);
}

void DisplaySlots::clearTelemetry()
{
    for (DisplaySlot& line : telemetry) {
        line.text.clear();
        line.visible = false;
    }
}

} // namespace orvex
