/*
 * Applies flags, font and size to a dialog; setWindowFlags hides a visible window, so call this
 * before showing it.
 */
#include "ui/main_window/fixed_dialog.h"

#include "ui/window_font.h"

#include <QDialog>

namespace orvex::ui {

void SetUpFixedDialog(QDialog& dialog, QSize clientSize)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint);
    dialog.setFont(WindowFont());
    dialog.setFixedSize(clientSize);
}

} // namespace orvex::ui
