#pragma once

#include <QImage>
#include <QString>

namespace orvex::images {

// Writes the image as a baseline JPEG with libjpeg at the given quality (1 to 100); returns an
// error text naming the file, or the empty text on success.
QString WriteBaselineJpeg(const QImage& image, const QString& path, int quality);

} // namespace orvex::images
