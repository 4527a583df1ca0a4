// Draws the images in resources/ into the folder given: satellite.jpg (the main window's
// photograph), orvex-icon.png (the window's icon) and, in icons/, the application icon at every
// size a desktop asks for (SIZE.png) and as scalable.svg.
//   orvex-make-images RESOURCES_DIR
//   orvex-make-images --compare DRAWN COMMITTED   exit status 0 when the two images are the same
//                                                 drawing (see image_compare.h), 1 otherwise
#include "tools/make_images/icon_output.h"
#include "tools/make_images/icon_shapes.h"
#include "tools/make_images/image_compare.h"
#include "tools/make_images/jpeg_writer.h"
#include "tools/make_images/satellite_scene.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <array>
#include <cstdio>

namespace {

constexpr int kPhotographWidth = 539;
constexpr int kPhotographHeight = 450;
constexpr int kPhotographQuality = 90;
// The sizes of the hicolor icon theme's folders the icon is installed into.
constexpr std::array kIconSizes{16, 24, 32, 48, 64, 128, 256};
// The window shows the 32-pixel icon.
constexpr int kWindowIconSize = 32;
constexpr int kScalableIconSize = 256;

bool Fail(const QString& message)
{
    std::fprintf(stderr, "orvex-make-images: %s\n", qPrintable(message));
    return false;
}

bool SaveIcon(int size, const QString& path)
{
    using namespace orvex::images;
    const QImage icon = PaintIcon(ApplicationIcon(size, DetailForSize(size)), size);
    return icon.save(path, "PNG") || Fail(QStringLiteral("cannot write '%1'").arg(path));
}

bool SaveScalableIcon(const QString& path)
{
    using namespace orvex::images;
    QFile file(path);
    const QByteArray svg = SvgIcon(ApplicationIcon(kScalableIconSize, IconDetail::Full), kScalableIconSize);
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size() || !file.flush())
        return Fail(QStringLiteral("cannot write '%1'").arg(path));
    return true;
}

bool DrawAll(const QDir& folder)
{
    const QString photograph = folder.filePath(QStringLiteral("satellite.jpg"));
    const QString error = orvex::images::WriteBaselineJpeg(
        orvex::images::DrawSatellitePhotograph(kPhotographWidth, kPhotographHeight), photograph, kPhotographQuality);
    if (!error.isEmpty())
        return Fail(error);
    if (!SaveIcon(kWindowIconSize, folder.filePath(QStringLiteral("orvex-icon.png"))))
        return false;
    const QString icons = folder.filePath(QStringLiteral("icons"));
    if (!QDir().mkpath(icons))
        return Fail(QStringLiteral("cannot make the folder '%1'").arg(icons));
    for (const int size : kIconSizes) {
        if (!SaveIcon(size, QDir(icons).filePath(QStringLiteral("%1.png").arg(size))))
            return false;
    }
    return SaveScalableIcon(QDir(icons).filePath(QStringLiteral("scalable.svg")));
}

// Decodes both images: the bytes of a PNG or a JPEG of the same drawing differ from processor
// to processor.
int Compare(const QString& drawn, const QString& committed)
{
    const QString difference = orvex::images::CompareImages(QImage(drawn), QImage(committed));
    if (difference.isEmpty())
        return 0;
    std::fprintf(stderr, "orvex-make-images: '%s' %s\n", qPrintable(committed), qPrintable(difference));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--compare"))
        return Compare(args[2], args[3]);
    if (args.size() != 2 || args[1].startsWith(QLatin1Char('-'))) {
        std::fputs(
            "usage: orvex-make-images RESOURCES_DIR\n       orvex-make-images --compare DRAWN COMMITTED\n", stderr);
        return 2;
    }
    return DrawAll(QDir(args[1])) ? 0 : 1;
}
