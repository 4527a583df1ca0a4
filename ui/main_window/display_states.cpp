/*
 * Turns each stage of opening a capture and browsing its frames into values of a MainWindowState;
 * no widget is touched, so the caller has to put the state on screen afterwards. A load passes
 * through ShowLoading and ShowRunningCount, then ends in ShowInvalidFile, ShowNotFromSatellite or
 * ShowFirstFrame. ShowFirstFrame finishes through ShowFrame, which also serves later frame changes
 * and turns a failed decode into ShowUnreadableFrame.
 */
#include "ui/main_window/display_states.h"

#include "decode/errors.h"
#include "decode/telemetry.h"
#include "decode/unescape.h"
#include "ui/windows1252_text.h"

#include <algorithm>
#include <limits>
#include <string>

namespace orvex::ui {

namespace {

// Shows text in the header's place, and nothing else but the path.
void ShowOnlyHeader(MainWindowState& state, std::string text)
{
    // Must come first: ShowIdle turns the photograph on and hides the header, both of which are
    // reversed below.
    ShowIdle(state);
    state.photographVisible = false;
    state.displaySlots.captureHeader.text = std::move(text);
    state.displaySlots.captureHeader.visible = true;
    state.writeHexEnabled = false;
}

} // namespace

void SetSelectorGroupVisible(MainWindowState& state, bool visible)
{
    state.displaySlots.frameNumber.visible = visible;
    state.displaySlots.selectorCaption.visible = visible;
    state.displaySlots.frameSelectorVisible = visible;
}

void ShowCaptureHeadings(MainWindowState& state)
{
    DisplaySlots& shown = state.displaySlots;
    for (DisplaySlot* slot : {&shown.receptionTime, &shown.frameCount, &shown.captureHeader, &shown.payloadHeading})
        slot->visible = true;
}

MainWindowState::MainWindowState()
{
    displaySlots.selectorCaption.text = kChooseFrameText;
}

void ShowIdle(MainWindowState& state)
{
    // Changes visibility only; texts, path, selector position and the hex export's enabled state
    // stay as they were.
    state.photographVisible = true;
    for (DisplaySlot* slot : state.displaySlots.all())
        slot->visible = false;
    // The selector is a plain flag, not one of the slots in all(), so the loop does not reach it.
    state.displaySlots.frameSelectorVisible = false;
}

void ShowLoading(MainWindowState& state, const QString& path)
{
    DisplaySlots& shown = state.displaySlots;
    SetSelectorGroupVisible(state, true);
    ShowCaptureHeadings(state);
    state.photographVisible = true;
    state.selectorPosition = 1;
    state.pathText = path;
    shown.receptionTime.text.clear();
    // Texts of the capture shown before would stand over the photograph as if they were the
    // new one's.
    shown.captureHeader.text.clear();
    shown.payloadHeading.text.clear();
    ShowRunningCount(state, 0);
}

void ShowRunningCount(MainWindowState& state, std::size_t frameCount)
{
    state.displaySlots.frameCount.text = std::to_string(frameCount);
}

void ShowInvalidFile(MainWindowState& state, const QString& path)
{
    // The constant brings its own leading blanks: "a.kss" becomes "a.kss   is not a valid file !".
    ShowOnlyHeader(state, ToWindows1252(path) + std::string(kInvalidFileText));
}

void ShowNotFromSatellite(MainWindowState& state)
{
    ShowOnlyHeader(state, std::string(kNotFromSatelliteText));
}

void ShowFirstFrame(MainWindowState& state, CaptureData& data)
{
    // A single frame leaves nothing to choose. Callers rule out zero frames, since frame 1 is
    // selected below.
    SetSelectorGroupVisible(state, data.frameCount != 1);
    HeaderTexts header;
    try {
        header = HeaderSummary(data);
    } catch (const CaptureError&) {
        // The first frame's destination cannot be read: the frame itself tells why below.
        header.count = FrameCountText(data.frameCount);
    }
    state.displaySlots.captureHeader.text = header.header;
    state.displaySlots.frameCount.text = header.count;
    constexpr std::size_t kLastSelectable = std::numeric_limits<std::int32_t>::max();
    // The minimum is taken before narrowing, so the cast cannot overflow: 3000000000 frames give a
    // maximum of 2147483647.
    state.selectorMaximum = static_cast<std::int32_t>(std::min(data.frameCount, kLastSelectable));
    state.photographVisible = false;
    state.writeHexEnabled = true;
    ShowFrame(state, data, 1);
}

void ShowFrame(MainWindowState& state, CaptureData& data, std::int32_t frame)
{
    state.selectorPosition = frame;
    // DecodeSelectedFrame is given no frame number, so the selection has to be stored first.
    data.selectedFrame = static_cast<std::size_t>(frame);
    state.displaySlots.frameNumber.text = std::to_string(frame);
    try {
        data.DropReadAhead();
        DecodeSelectedFrame(data, state.displaySlots);
    } catch (const CaptureChanged&) {
        ShowUnreadableFrame(state, kCaptureChangedText);
    } catch (const CaptureError& error) {
        ShowUnreadableFrame(state, error.what());
    }
}

void ShowUnreadableFrame(MainWindowState& state, std::string_view reason)
{
    DisplaySlots& shown = state.displaySlots;
    shown.receptionTime.text.clear();
    shown.receptionTime.encoding = TextEncoding::Windows1252;
    shown.clearTelemetry();
    // Copies reason, which may point into an exception that ends with its catch block.
    shown.payloadHeading.text.assign(" ").append(reason);
    shown.payloadHeading.visible = true;
}

} // namespace orvex::ui
