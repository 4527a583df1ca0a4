#pragma once

class QLabel;
class QWidget;

namespace orvex::ui {

// The controls whose width follows the reception time: a long regional date (en_HK's
// "Sunday, December 13, 2026 09:41:26 AM GMT UTC") does not fit the room the fixed layout
// gives the reception time's label.
struct ReceptionTimeRoom
{
    QWidget* clientArea;
    QLabel* receptionTime;
    QWidget* displayFrame;
    QWidget* pathBox;
};

// Widens the client area, and the display frame and the path box with it, just enough for the
// reception time to show its whole text inside the frame; every control keeps its place. A text
// that fits inside the frame as laid out, or a hidden reception time, gives the window its usual
// size back.
void FitReceptionTime(const ReceptionTimeRoom& room);

} // namespace orvex::ui
