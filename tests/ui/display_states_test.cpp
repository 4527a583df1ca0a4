// The main window's model on its own, without a window or an application: the states a load
// goes through, as the window binds them to its controls.
#include "ui/main_window/display_states.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace orvex;
using namespace orvex::ui;

// Returns the roles of the shown slots, those above the telemetry by name and the telemetry lines
// as "telemetry N" from 1.
std::vector<std::string> VisibleSlots(const MainWindowState& state)
{
    const DisplaySlots& shown = state.displaySlots;
    const std::pair<const DisplaySlot*, std::string> named[]
        = {{&shown.frameNumber, "frame number"}, {&shown.selectorCaption, "selector caption"},
            {&shown.receptionTime, "reception time"}, {&shown.frameCount, "frame count"},
            {&shown.captureHeader, "capture header"}, {&shown.payloadHeading, "payload heading"}};
    std::vector<std::string> visible;
    for (const auto& [slot, name] : named) {
        if (slot->visible)
            visible.push_back(name);
    }
    for (std::size_t i = 0; i < shown.telemetry.size(); ++i) {
        if (shown.telemetry[i].visible)
            visible.push_back("telemetry " + std::to_string(i + 1));
    }
    return visible;
}

TEST(DisplayStates, ALoadShowsThePathAndTheHeadingsWithThePhotograph)
{
    MainWindowState state;
    ShowIdle(state);
    EXPECT_TRUE(state.photographVisible);
    EXPECT_TRUE(VisibleSlots(state).empty());
    EXPECT_FALSE(state.displaySlots.frameSelectorVisible);

    ShowLoading(state, QStringLiteral("/captures/pass.kss"));
    EXPECT_EQ(state.pathText, QStringLiteral("/captures/pass.kss"));
    EXPECT_TRUE(state.photographVisible);
    EXPECT_TRUE(state.displaySlots.frameSelectorVisible);
    EXPECT_EQ(VisibleSlots(state),
        (std::vector<std::string>{
            "frame number", "selector caption", "reception time", "frame count", "capture header", "payload heading"}));
    EXPECT_EQ(state.displaySlots.selectorCaption.text, kChooseFrameText);
    EXPECT_EQ(state.selectorPosition, 1);
}

TEST(DisplayStates, AnInvalidFileLeavesOnlyItsPathAndTheReason)
{
    MainWindowState state;
    ShowLoading(state, QStringLiteral("/captures/pass.kss"));
    // A character outside ASCII is shown as the window's Windows-1252 labels take it.
    ShowInvalidFile(state, QStringLiteral("/captures/d\u00e9j\u00e0.kss"));
    EXPECT_EQ(VisibleSlots(state), std::vector<std::string>{"capture header"});
    EXPECT_EQ(state.displaySlots.captureHeader.text, "/captures/d\xE9j\xE0.kss" + std::string(kInvalidFileText));
    EXPECT_FALSE(state.photographVisible);
    EXPECT_FALSE(state.displaySlots.frameSelectorVisible);
    EXPECT_FALSE(state.writeHexEnabled);
}

TEST(DisplayStates, AnUnreadableFrameShowsTheReasonInPlaceOfItsTelemetry)
{
    MainWindowState state;
    ShowLoading(state, QStringLiteral("/captures/pass.kss"));
    DisplaySlots& shown = state.displaySlots;
    shown.receptionTime.text = "2027-01-02 11:00:00";
    shown.telemetry[2].text = "battery 7400 mV";
    shown.telemetry[2].visible = true;
    ShowUnreadableFrame(state, "the capture changed on disk since it was opened; open it again");
    EXPECT_EQ(shown.payloadHeading.text, " the capture changed on disk since it was opened; open it again");
    EXPECT_TRUE(shown.receptionTime.text.empty());
    EXPECT_TRUE(shown.telemetry[2].text.empty());
    EXPECT_FALSE(shown.telemetry[2].visible);
}

} // namespace
