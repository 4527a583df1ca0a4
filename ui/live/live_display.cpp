#include "ui/live/live_display.h"

#include "decode/unescape.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace orvex::ui {

namespace {

constexpr std::size_t kLastSelectable = std::numeric_limits<std::int32_t>::max();

bool IsWaiting(const MainWindowState& state)
{
    return state.photographVisible;
}

} // namespace

void ShowLiveWaiting(MainWindowState& state, const QString& shownPath)
{
    ShowIdle(state);
    state.pathText = shownPath;
    state.selectorMaximum = 1;
    state.selectorPosition = 1;
    // The texts of the capture shown before would read as the new one's.
    DisplaySlots& shown = state.displaySlots;
    for (DisplaySlot* slot : {&shown.receptionTime, &shown.captureHeader, &shown.payloadHeading})
        slot->text.clear();
    ShowRunningCount(state, 0);
    shown.frameCount.visible = true;
    state.writeHexEnabled = false;
}

bool FollowsLastFrame(const MainWindowState& state)
{
    return IsWaiting(state) || state.selectorPosition == state.selectorMaximum;
}

void ShowLiveFrames(MainWindowState& state, CaptureData& data, bool followLast)
{
    if (data.frameCount == 0)
        return;
    if (IsWaiting(state)) {
        // As at the end of a load: the reception time and the headings show, empty until set.
        ShowCaptureHeadings(state);
        ShowFirstFrame(state, data);
    } else {
        state.displaySlots.frameCount.text = HeaderSummary(data).count;
        state.selectorMaximum = static_cast<std::int32_t>(std::min(data.frameCount, kLastSelectable));
        // More than one frame now: the selector group shows whatever the frame on display.
        SetSelectorGroupVisible(state, true);
    }
    if (followLast && state.selectorPosition != state.selectorMaximum)
        ShowFrame(state, data, state.selectorMaximum);
}

void ShowLiveStopped(MainWindowState& state, std::size_t framesReceived, std::size_t satelliteFrames)
{
    if (satelliteFrames > 0 || !IsWaiting(state))
        return;
    const QString shownPath = state.pathText;
    if (framesReceived > 0) {
        ShowNotFromSatellite(state);
    } else {
        ShowIdle(state);
        state.writeHexEnabled = false;
    }
    state.pathText = shownPath;
}

} // namespace orvex::ui
