// The check of the committed images (check_resources.cmake) forgives what another processor
// changes in a drawing, and nothing that changes the drawing itself.
#include "tools/make_images/icon_output.h"
#include "tools/make_images/icon_shapes.h"
#include "tools/make_images/image_compare.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace orvex::images;

namespace {

using Change = std::function<void(IconDrawing&)>;

// Each call builds its own drawing, so a change made for one image cannot reach another. The
// default change is an empty std::function, which would throw if it were called.
QImage Icon(int size, const Change& change = {})
{
    IconDrawing icon = ApplicationIcon(size, DetailForSize(size));
    if (change)
        change(icon);
    return PaintIcon(icon, size);
}

// The largest shape of the icon: a face of the satellite.
IconShape& LargestPolygon(IconDrawing& icon)
{
    // Stays null if the icon has no polygon, so callers need an icon with at least one. Starting
    // the area at -1 lets even a polygon with an empty bounding box be taken.
    IconShape* largest = nullptr;
    double largestArea = -1;
    for (IconShape& shape : icon.shapes) {
        const QRectF bounds = shape.points.boundingRect();
        if (shape.kind == IconShape::Kind::Polygon && bounds.width() * bounds.height() > largestArea) {
            largest = &shape;
            largestArea = bounds.width() * bounds.height();
        }
    }
    return *largest;
}

IconShape& LastLine(IconDrawing& icon)
{
    // Searches from the back for the line nearest the end. With no line at all the last shape is
    // taken, which needs a list that is not empty.
    for (auto shape = icon.shapes.rbegin(); shape != icon.shapes.rend(); ++shape) {
        if (shape->kind == IconShape::Kind::Line)
            return *shape;
    }
    return icon.shapes.back();
}

// Changes a few pixels by a step of `by` in each channel, as another processor's rounding does;
// each stays a valid premultiplied pixel.
QImage Nudged(QImage image, int pixels, int by)
{
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto step = [by](int channel, int ceiling) {
        // Goes up where there is room and down otherwise: 250 by 60 under 255 gives 190. The clamp
        // catches a step larger than the channel: 30 by 60 under 40 would be -30 and becomes 0.
        return std::clamp(channel + by <= ceiling ? channel + by : channel - by, 0, ceiling);
    };
    for (int i = 0; i < pixels; ++i) {
        // An odd stride through a square of 2^n pixels meets no pixel twice.
        const int at = (i * 37 + image.width() * image.height() / 2) % (image.width() * image.height());
        const int x = at % image.width(), y = at / image.width();
        QRgb& pixel = reinterpret_cast<QRgb*>(image.scanLine(y))[x];
        // Alpha goes first because its new value is the ceiling for the colours, which may not
        // exceed it in a premultiplied pixel. Opaque white by 60 becomes 195 in all four channels.
        const int alpha = step(qAlpha(pixel), 255);
        pixel = qRgba(step(qRed(pixel), alpha), step(qGreen(pixel), alpha), step(qBlue(pixel), alpha), alpha);
    }
    return image;
}

} // namespace

// The two data-driven tests hold CompareImages from both sides: nudged pixels must give an empty
// message, a changed drawing must not. Tolerances made tighter can fail the first, looser ones the
// second.
class ImageCompareTest : public QObject
{
    Q_OBJECT

private slots:
    void processorRoundingIsForgiven_data();
    void processorRoundingIsForgiven();
    void aChangedDrawingIsNot_data();
    void aChangedDrawingIsNot();
    void theDifferenceIsNamed();
};

void ImageCompareTest::processorRoundingIsForgiven_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("by");
    // Powers of two, as the stride in Nudged needs to meet distinct pixels.
    for (const int size : {16, 64, 128}) {
        const QByteArray name = QByteArray::number(size) + " px: ";
        QTest::newRow(name + "the same drawing") << size << 0 << 0;
        QTest::newRow(name + "two pixels a step off") << size << 2 << 1;
        // This row and the next sit exactly on the limits, so a comparison that shut out the limit
        // itself would fail here.
        QTest::newRow(name + "many pixels within the tolerance") << size << 40 << kChannelTolerance;
        QTest::newRow(name + "a few stray pixels further off") << size << kStrayPixels << 60;
    }
}

void ImageCompareTest::processorRoundingIsForgiven()
{
    QFETCH(int, size);
    QFETCH(int, pixels);
    QFETCH(int, by);
    const QImage drawn = Icon(size);
    QCOMPARE(CompareImages(drawn, Nudged(drawn, pixels, by)), QString());
}

void ImageCompareTest::aChangedDrawingIsNot_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<Change>("change");
    const std::vector<std::pair<const char*, Change>> changes{
        {"a face moved by half a pixel", [](IconDrawing& icon) { LargestPolygon(icon).points.translate(0.5, 0); }},
        {"a face's colour a little bluer",
            [](IconDrawing& icon) {
                QColor& colour = LargestPolygon(icon).paint.color;
                // Turns downwards near the top of the range, so the step is always 10: 250 becomes
                // 240, 120 becomes 130.
                colour.setBlue(colour.blue() > 200 ? colour.blue() - 10 : colour.blue() + 10);
            }},
        {"an antenna half a pixel wider", [](IconDrawing& icon) { LastLine(icon).width += 0.5; }},
        {"the square's corners rounder", [](IconDrawing& icon) { icon.tileRadius *= 1.25; }},
        {"the last shape left out", [](IconDrawing& icon) { icon.shapes.pop_back(); }},
    };
    for (const int size : {16, 64, 128}) {
        for (const auto& [what, change] : changes)
            QTest::newRow((QByteArray::number(size) + " px: " + what).constData()) << size << change;
    }
}

void ImageCompareTest::aChangedDrawingIsNot()
{
    QFETCH(int, size);
    QFETCH(Change, change);
    const QString difference = CompareImages(Icon(size), Icon(size, change));
    QVERIFY2(!difference.isEmpty(), "the changed drawing passes as the same");
}

void ImageCompareTest::theDifferenceIsNamed()
{
    // The first argument is the drawing and the second the image held against it, so the message
    // gives the second one's size first.
    QCOMPARE(CompareImages(Icon(16), Icon(24)), QStringLiteral("is 24×24 pixels where 16×16 are drawn"));
    QCOMPARE(CompareImages(Icon(16), QImage()), QStringLiteral("cannot be read as an image"));
    // The numbers in this message depend on the drawing, so the test pins just the words around
    // them.
    const QString moved = CompareImages(Icon(64), Icon(64, [](IconDrawing& icon) {
        for (IconShape& shape : icon.shapes)
            shape.points.translate(1, 0);
    }));
    QVERIFY2(moved.startsWith(QStringLiteral("differs in ")) && moved.contains(QStringLiteral(" by up to ")),
        qPrintable(moved));
}

QTEST_GUILESS_MAIN(ImageCompareTest)
#include "image_compare_test.moc"
