#include "ui/main_window/reception_time_room.h"

#include <QLabel>
#include <QSize>
#include <QWidget>

#include <algorithm>

namespace orvex::ui {

namespace {

// The window's layout: the client area, and the display frame and the path box that end 18 pixels
// before its right edge.
constexpr QSize kClientSize(587, 535);
constexpr int kBevel1Width = 553;
constexpr int kEdit1Width = 553;
constexpr int kBevel1Right = 16 + kBevel1Width;
// The room a label keeps from the frame, as the photograph does.
constexpr int kFrameInset = 8;

} // namespace

void FitReceptionTime(const ReceptionTimeRoom& room)
{
    const QLabel* label = room.label3;
    const int textEnd = label->isVisibleTo(room.clientArea) ? label->x() + label->width() : 0;
    const int extra = std::max(0, textEnd + kFrameInset - kBevel1Right);
    room.clientArea->setFixedSize(kClientSize.width() + extra, kClientSize.height());
    room.bevel1->resize(kBevel1Width + extra, room.bevel1->height());
    room.edit1->resize(kEdit1Width + extra, room.edit1->height());
}

} // namespace orvex::ui
