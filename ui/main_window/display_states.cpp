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

// The selector group: the frame number, its caption and the up-down selector.
void SetSelectorGroupVisible(MainWindowState& state, bool visible)
{
    state.displaySlots.Label(1).visible = visible;
    state.displaySlots.Label(2).visible = visible;
    state.displaySlots.UpDown1Visible = visible;
}

void ShowOnlyLabel5(MainWindowState& state, std::string text)
{
    ShowIdle(state);
    state.image1Visible = false;
    state.displaySlots.Label(5).text = std::move(text);
    state.displaySlots.Label(5).visible = true;
    state.writeHexEnabled = false;
}

} // namespace

MainWindowState::MainWindowState()
{
    displaySlots.Label(2).text = kChooseFrameText;
}

void ShowIdle(MainWindowState& state)
{
    state.image1Visible = true;
    state.displaySlots.SetVisible(DisplaySlots::kFirst, DisplaySlots::kLast, false);
    state.displaySlots.UpDown1Visible = false;
}

void ShowLoading(MainWindowState& state, const QString& path)
{
    state.displaySlots.SetVisible(1, 6, true);
    state.displaySlots.UpDown1Visible = true;
    state.image1Visible = true;
    state.selectorPosition = 1;
    state.edit1Text = path;
    state.displaySlots.Label(3).text.clear();
    // Texts of the capture shown before would stand over the photograph as if they were the
    // new one's.
    state.displaySlots.Label(5).text.clear();
    state.displaySlots.Label(6).text.clear();
    ShowRunningCount(state, 0);
}

void ShowRunningCount(MainWindowState& state, std::size_t frameCount)
{
    state.displaySlots.Label(4).text = std::to_string(frameCount);
}

void ShowInvalidFile(MainWindowState& state, const QString& path)
{
    ShowOnlyLabel5(state, ToWindows1252(path) + std::string(kInvalidFileText));
}

void ShowNotFromSatellite(MainWindowState& state)
{
    ShowOnlyLabel5(state, std::string(kNotFromSatelliteText));
}

void ShowFirstFrame(MainWindowState& state, CaptureData& data)
{
    SetSelectorGroupVisible(state, data.FrameCount != 1);
    HeaderTexts header;
    try {
        header = HeaderSummary(data);
    } catch (const CaptureError&) {
        // The first frame's destination cannot be read: the frame itself tells why below.
        header.count = FrameCountText(data.FrameCount);
    }
    state.displaySlots.Label(5).text = header.header;
    state.displaySlots.Label(4).text = header.count;
    constexpr std::size_t kLastSelectable = std::numeric_limits<std::int32_t>::max();
    state.selectorMaximum = static_cast<std::int32_t>(std::min(data.FrameCount, kLastSelectable));
    state.image1Visible = false;
    state.writeHexEnabled = true;
    ShowFrame(state, data, 1);
}

void ShowFrame(MainWindowState& state, CaptureData& data, std::int32_t frame)
{
    state.selectorPosition = frame;
    data.SelectedFrame = static_cast<std::size_t>(frame);
    state.displaySlots.Label(1).text = std::to_string(frame);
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
    shown.Label(3).text.clear();
    shown.Label(3).encoding = TextEncoding::Windows1252;
    for (int n = 7; n <= DisplaySlots::kLast; ++n) {
        shown.Label(n).text.clear();
        shown.Label(n).visible = false;
    }
    shown.Label(6).text.assign(" ").append(reason);
    shown.Label(6).visible = true;
}

} // namespace orvex::ui
