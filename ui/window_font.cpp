/*
 * Takes the first installed family of the requested one and the narrow fallback, keeping the
 * system font if neither exists.
 */
#include "ui/window_font.h"

#include <QFontDatabase>

namespace orvex::ui {

QFont WindowFont(const QString& family, int points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (const QString& candidate : {family, QString::fromLatin1(kNarrowFallbackFamily)}) {
        if (QFontDatabase::hasFamily(candidate)) {
            font = QFont(candidate);
            break;
        }
    }
    // Applies to whichever font was chosen, the system font included.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    return font;
}

} // namespace orvex::ui
