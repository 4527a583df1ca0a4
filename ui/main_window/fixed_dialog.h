#pragma once

#include <QSize>

class QDialog;

namespace orvex::ui {

// Gives dialog the main window's small-window look: a title bar with only the system menu and
// the close button, the window font, and a client area of clientSize that cannot be resized.
void SetUpFixedDialog(QDialog& dialog, QSize clientSize);

} // namespace orvex::ui
