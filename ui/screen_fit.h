#pragma once

class QWidget;

namespace orvex::ui {

// Makes a top-level window no wider and no taller than the available area of its screen (less
// its frame, where the window system has told it) and moves it wholly onto that area; its
// contents may then be squeezed below the size they ask for, never cut off by the screen's edge.
void FitOnScreen(QWidget& window);

} // namespace orvex::ui
