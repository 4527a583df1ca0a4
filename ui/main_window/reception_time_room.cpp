#include "ui/main_window/reception_time_room.h"

#include <QLabel>
#include <QSize>
#include <QWidget>

#include <algorithm>

namespace orvex::ui {

namespace {

// The window's layout: the client area, and the display frame and the path box that end 18 pixels
// before its right edge.
constexpr QSize kWindowClientSize(587, 535);
constexpr int kDisplayFrameWidth = 553;
constexpr int kPathBoxWidth = 553;
constexpr int kDisplayFrameRight = 16 + kDisplayFrameWidth;
// The room a label keeps from the frame, as the photograph does.
constexpr int kFrameInset = 8;

} // namespace

void FitReceptionTime(const ReceptionTimeRoom& room)
{
    const QLabel* label = room.receptionTime;
    const int textEnd = label->isVisibleTo(room.clientArea) ? label->x() + label->width() : 0;
    const int extra = std::max(0, textEnd + kFrameInset - kDisplayFrameRight);
    room.clientArea->setFixedSize(kWindowClientSize.width() + extra, kWindowClientSize.height());
    room.displayFrame->resize(kDisplayFrameWidth + extra, room.displayFrame->height());
    room.pathBox->resize(kPathBoxWidth + extra, room.pathBox->height());
}

} // namespace orvex::ui
