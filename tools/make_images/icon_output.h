#pragma once

#include "tools/make_images/icon_shapes.h"

#include <QByteArray>
#include <QImage>

namespace orvex::images {

// Paints the icon, antialiased, on a transparent square of `size` pixels.
QImage PaintIcon(const IconDrawing& icon, int size);

// Writes the icon as an SVG document of `size` by `size` units; the same icon gives the same bytes.
QByteArray SvgIcon(const IconDrawing& icon, int size);

} // namespace orvex::images
