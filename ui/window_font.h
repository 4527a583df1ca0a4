#pragma once

#include <QFont>
#include <QString>

namespace orvex::ui {

inline constexpr const char* kWindowFontFamily = "MS Sans Serif";
inline constexpr int kWindowFontPoints = 8;
// Where the family is missing: the narrow face of the common sans-serif, whose widths come
// close enough to the window fonts' that the labels keep clear of each other.
inline constexpr const char* kNarrowFallbackFamily = "DejaVu Sans Condensed";

// Returns the family at the given size, else the narrow fallback, else the system's
// sans-serif font.
QFont WindowFont(const QString& family = QString::fromLatin1(kWindowFontFamily), int points = kWindowFontPoints);

} // namespace orvex::ui
