// The main window's model on its own, without a window or an application: the states a load
// goes through, as the window binds them to its controls.
#include "ui/main_window/display_states.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orvex;
using namespace orvex::ui;

std::vector<int> VisibleSlots(const MainWindowState& state)
{
    std::vector<int> visible;
    for (int n = DisplaySlots::kFirst; n <= DisplaySlots::kLast; ++n) {
        if (state.displaySlots.Label(n).visible)
            visible.push_back(n);
    }
    return visible;
}

TEST(DisplayStates, ALoadShowsThePathAndTheHeadingsWithThePhotograph)
{
    MainWindowState state;
    ShowIdle(state);
    EXPECT_TRUE(state.image1Visible);
    EXPECT_TRUE(VisibleSlots(state).empty());
    EXPECT_FALSE(state.displaySlots.UpDown1Visible);

    ShowLoading(state, QStringLiteral("/captures/pass.kss"));
    EXPECT_EQ(state.edit1Text, QStringLiteral("/captures/pass.kss"));
    EXPECT_TRUE(state.image1Visible);
    EXPECT_TRUE(state.displaySlots.UpDown1Visible);
    EXPECT_EQ(VisibleSlots(state), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(state.displaySlots.Label(2).text, kChooseFrameText);
    EXPECT_EQ(state.selectorPosition, 1);
}

TEST(DisplayStates, AnInvalidFileLeavesOnlyItsPathAndTheReason)
{
    MainWindowState state;
    ShowLoading(state, QStringLiteral("/captures/pass.kss"));
    // A character outside ASCII is shown as the window's Windows-1252 labels take it.
    ShowInvalidFile(state, QStringLiteral("/captures/d\u00e9j\u00e0.kss"));
    EXPECT_EQ(VisibleSlots(state), std::vector<int>{5});
    EXPECT_EQ(state.displaySlots.Label(5).text, "/captures/d\xE9j\xE0.kss" + std::string(kInvalidFileText));
    EXPECT_FALSE(state.image1Visible);
    EXPECT_FALSE(state.displaySlots.UpDown1Visible);
    EXPECT_FALSE(state.writeHexEnabled);
}

TEST(DisplayStates, AnUnreadableFrameShowsTheReasonInPlaceOfItsTelemetry)
{
    MainWindowState state;
    ShowLoading(state, QStringLiteral("/captures/pass.kss"));
    state.displaySlots.Label(3).text = "2027-01-02 11:00:00";
    state.displaySlots.Label(9).text = "battery 7400 mV";
    state.displaySlots.Label(9).visible = true;
    ShowUnreadableFrame(state, "the capture changed on disk since it was opened; open it again");
    EXPECT_EQ(state.displaySlots.Label(6).text, " the capture changed on disk since it was opened; open it again");
    EXPECT_TRUE(state.displaySlots.Label(3).text.empty());
    EXPECT_TRUE(state.displaySlots.Label(9).text.empty());
    EXPECT_FALSE(state.displaySlots.Label(9).visible);
}

} // namespace
