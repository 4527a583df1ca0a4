/*
 * Turns two images into a verdict text. Null images and unequal sizes are answered first, so the
 * pixel loop can index both images with one pair of coordinates. The number of pixels beyond the
 * tolerance alone decides the verdict; the largest step and its place only fill in the message.
 */
#include "tools/make_images/image_compare.h"

#include <QPoint>

#include <algorithm>
#include <cstdlib>

namespace orvex::images {

namespace {

int LargestChannelStep(QRgb a, QRgb b)
{
    return std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

QString CompareImages(const QImage& drawn, const QImage& committed)
{
    if (drawn.isNull() || committed.isNull())
        return QStringLiteral("cannot be read as an image");
    if (drawn.size() != committed.size()) {
        return QStringLiteral("is %1×%2 pixels where %3×%4 are drawn")
            .arg(committed.width())
            .arg(committed.height())
            .arg(drawn.width())
            .arg(drawn.height());
    }
    // Both rows are read as QRgb below, which needs this 32-bit layout. Premultiplying also makes
    // the colour of a fully transparent pixel irrelevant.
    const QImage a = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = committed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int differing = 0;
    int largest = 0;
    QPoint where;
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int step = LargestChannelStep(lineA[x], lineB[x]);
            if (step > kChannelTolerance)
                ++differing;
            if (step > largest) {
                largest = step;
                where = QPoint(x, y);
            }
        }
    }
    // A step of exactly 4 is not counted, and four pixels with a step of 200 still pass; a fifth
    // one fails.
    if (differing <= kStrayPixels)
        return {};
    return QStringLiteral("differs in %1 pixels by more than %2 of 255, by up to %3 at (%4, %5)")
        .arg(differing)
        .arg(kChannelTolerance)
        .arg(largest)
        .arg(where.x())
        .arg(where.y());
}

} // namespace orvex::images
