#pragma once

#include "decode/capture_data.h"
#include "decode/display_slots.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvex::ui {

inline constexpr std::string_view kChooseFrameText = " Choose the frame to be decoded:";
inline constexpr std::string_view kInvalidFileText = "   is not a valid file !";

// Everything the main window shows that changes: the display slots with the selector's shown
// state, the photograph, the path box, the selector's range and position and the enabled state
// of "Write .HEX file". MainWindow binds it to its controls in one place.
struct MainWindowState
{
    MainWindowState();

    DisplaySlots displaySlots;
    bool photographVisible = true;
    QString pathText;
    std::int32_t selectorMaximum = 1;
    std::int32_t selectorPosition = 1;
    bool writeHexEnabled = false;
};

// Shows or hides the selector group: the frame number, its caption and the up-down selector.
void SetSelectorGroupVisible(MainWindowState& state, bool visible);

// Shows the reception time, the frame count, the header and the payload heading, whatever
// they hold (empty until a frame is decoded).
void ShowCaptureHeadings(MainWindowState& state);

// Idle: the photograph, no display slot and no selector.
void ShowIdle(MainWindowState& state);

// Loading: the chosen path, the photograph with the running frame count drawn over it, and
// the selector group, the reception time and the headings shown (empty until decoded).
void ShowLoading(MainWindowState& state, const QString& path);

// Loading: the running number of satellite frames in the frame count.
void ShowRunningCount(MainWindowState& state, std::size_t frameCount);

// Invalid file: only the header's place, with the path and "   is not a valid file !".
void ShowInvalidFile(MainWindowState& state, const QString& path);

// Not a satellite file: only the header's place, with the not-from-satellite text.
void ShowNotFromSatellite(MainWindowState& state);

// Frame on display after a load: the header summary, the selector over every frame (as far
// as a 32-bit position reaches) and the first frame decoded. Needs the frames unescaped.
void ShowFirstFrame(MainWindowState& state, CaptureData& data);

// Frame on display: selects frame (1-based) and decodes it. A frame that an opened file no longer
// holds as it did (or that cannot be read) is shown as ShowUnreadableFrame shows it.
void ShowFrame(MainWindowState& state, CaptureData& data, std::int32_t frame);

// Frame on display that cannot be read back: in place of its reception time and telemetry only
// the reason in the payload heading ("the capture changed on disk since it was opened; open it again"), so
// that no byte shows that the capture did not hold when it was opened.
void ShowUnreadableFrame(MainWindowState& state, std::string_view reason);

} // namespace orvex::ui
