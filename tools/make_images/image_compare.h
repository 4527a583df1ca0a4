#pragma once

#include <QImage>
#include <QString>

namespace orvex::images {

// How far a drawing may come out differently on another processor and still be the same
// drawing: Qt's raster engine blends and rounds on other code paths there, which moves a few
// edge pixels by a step or two. A shape moved by half a pixel, a line made thicker or a colour
// changed by a visible amount changes far more pixels by far more.
inline constexpr int kChannelTolerance = 4; // of 255, in any channel of a premultiplied pixel
inline constexpr int kStrayPixels = 4; // pixels that may differ by more, wherever they are

// Compares two decoded images pixel by pixel as premultiplied ARGB; returns the empty text when
// they are the same drawing within the tolerance above, otherwise what differs (the sizes, or how
// many pixels by how much and where the largest difference is).
QString CompareImages(const QImage& drawn, const QImage& committed);

} // namespace orvex::images
