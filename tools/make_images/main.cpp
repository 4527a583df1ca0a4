// Draws resources/satellite.jpg (the main window's photograph) and resources/orvex-icon.png
// (the application icon) into the folder given: orvex-make-images RESOURCES_DIR.
#include "tools/make_images/jpeg_writer.h"
#include "tools/make_images/satellite_scene.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr int kPhotographWidth = 539;
constexpr int kPhotographHeight = 450;
constexpr int kPhotographQuality = 90;
constexpr int kIconSize = 32;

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
    const QDir folder(args[1]);
    const QString photograph = folder.filePath(QStringLiteral("satellite.jpg"));
    const QString error = orvex::images::WriteBaselineJpeg(
        orvex::images::DrawSatellitePhotograph(kPhotographWidth, kPhotographHeight), photograph, kPhotographQuality);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "orvex-make-images: %s\n", qPrintable(error));
        return 1;
    }
    const QString icon = folder.filePath(QStringLiteral("orvex-icon.png"));
    if (!orvex::images::DrawApplicationIcon(kIconSize).save(icon, "PNG")) {
        std::fprintf(stderr, "orvex-make-images: cannot write '%s'\n", qPrintable(icon));
        return 1;
    }
    return 0;
}
