#pragma once

#include "decode/capture_data.h"
#include "ui/main_window/display_states.h"

#include <QString>

#include <cstddef>

namespace orvex::ui {

// Live reception, before the first satellite frame (or after the followed file was replaced):
// the photograph with the running frame count over it, as while a capture is read; the path
// box shows shownPath. Nothing to export yet.
void ShowLiveWaiting(MainWindowState& state, const QString& shownPath);

// Whether the display follows the last frame as frames arrive: it does while waiting for the
// first frames and while the selector stands on the last frame.
bool FollowsLastFrame(const MainWindowState& state);

// The capture gained satellite frames: the header (first time), the count and the selector's
// range grow. When followLast, the last frame is decoded and shown; otherwise the frame on
// display stays as it is. Needs the new frames unescaped.
void ShowLiveFrames(MainWindowState& state, CaptureData& data, bool followLast);

// Live reception ended: the display keeps its frames; without a satellite frame it says that
// the capture is not from the satellite, or goes idle when nothing was received at all.
void ShowLiveStopped(MainWindowState& state, std::size_t framesReceived, std::size_t satelliteFrames);

} // namespace orvex::ui
