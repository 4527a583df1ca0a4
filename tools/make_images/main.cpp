// Draws the images in resources/ into the folder given: satellite.jpg (the main window's
// photograph), orvex-icon.png (the window's icon) and, in icons/, the application icon at every
// size a desktop asks for (SIZE.png) and as scalable.svg. Usage: orvex-make-images RESOURCES_DIR
#include "tools/make_images/icon_output.h"
#include "tools/make_images/icon_shapes.h"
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

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fputs("usage: orvex-make-images RESOURCES_DIR\n", stderr);
        return 2;
    }
    return DrawAll(QDir(args[1])) ? 0 : 1;
}
