#include "ui/screen_fit.h"

#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace orvex::ui {

void FitOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    // Zero until the window system has framed the window.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    const QSize most = (available.size() - frame).expandedTo(QSize(1, 1));
    if (window.maximumSize() != most)
        window.setMaximumSize(most);
    // Where the layout's minimum would hold the window larger than the screen, a smaller one is
    // set; 0 leaves that side to the layout. Set only on a change: each setting asks for a new
    // layout, which fits again.
    const QSize least = window.layout() != nullptr ? window.layout()->totalMinimumSize() : window.minimumSizeHint();
    const QSize wanted(
        least.width() > most.width() ? most.width() : 0, least.height() > most.height() ? most.height() : 0);
    const QSize expected(
        wanted.width() > 0 ? wanted.width() : least.width(), wanted.height() > 0 ? wanted.height() : least.height());
    if (window.minimumSize() != expected)
        window.setMinimumSize(wanted);
    window.resize(window.size().boundedTo(most));
    const QRect outer(window.frameGeometry().topLeft(), window.size() + frame);
    const int x = std::clamp(outer.left(), available.left(), available.right() + 1 - outer.width());
    const int y = std::clamp(outer.top(), available.top(), available.bottom() + 1 - outer.height());
    if (x != outer.left() || y != outer.top())
        window.move(x, y);
}

} // namespace orvex::ui
