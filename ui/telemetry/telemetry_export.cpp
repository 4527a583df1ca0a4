/*
 * Writes byte arrays and plots through QSaveFile, which puts the output at the target path only on
 * commit(). Each failure on the way returns a text built by CannotWrite(), so an empty text means
 * that the commit succeeded. A plot goes by its suffix to DrawPdf() or to the PNG encoder, and
 * both write into the same open file.
 */
#include "ui/telemetry/telemetry_export.h"

#include <qcustomplot.h>

#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

namespace orvex::ui {

namespace {

QString CannotWrite(const QString& path, const QString& reason)
{
    // Both texts go into one arg() call, so a "%2" within the path is not taken for a place
    // marker.
    return QStringLiteral("Could not write '%1': %2").arg(QDir::toNativeSeparators(path), reason);
}

// Draws the plot into a PDF page of its own size; vector lines, text kept as text.
bool DrawPdf(QCustomPlot& plot, QIODevice& device)
{
    const int width = plot.width();
    const int height = plot.height();
    constexpr int kScreenDpi = 96;
    QPdfWriter writer(&device);
    writer.setResolution(kScreenDpi);
    writer.setCreator(QStringLiteral("ORVEX decoder"));
    writer.setPageMargins(QMarginsF());
    // Points are 1/72 inch: a plot 960 pixels wide gives a page of 960 * 72 / 96 = 720 points,
    // which at 96 dpi is 960 units again. One pixel is thus one unit, and the plot fills the page.
    writer.setPageSize(QPageSize(QSizeF(width, height) * 72.0 / kScreenDpi, QPageSize::Point));
    QCPPainter painter;
    if (!painter.begin(&writer))
        return false;
    // Each call switches on one flag and keeps the others, so both modes hold.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    plot.toPainter(&painter, width, height);
    return painter.end();
}

} // namespace

QString WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return CannotWrite(path, file.errorString());
    // A short write counts as a failure too, not only the -1 of an error.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return CannotWrite(path, reason);
    }
    if (!file.commit())
        return CannotWrite(path, file.errorString());
    return {};
}

QString WritePlotFile(QCustomPlot& plot, const QString& path)
{
    // Only the part after the last dot counts: "pass.2.PDF" gives "pdf". Other names are refused
    // before any file is opened.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("pdf"))
        return CannotWrite(path, QStringLiteral("a plot is saved as .png or .pdf"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return CannotWrite(path, file.errorString());
    const bool drawn = suffix == QLatin1String("pdf") ? DrawPdf(plot, file) : plot.toPixmap().save(&file, "PNG");
    if (!drawn) {
        // Drawing can fail without a file error, and errorString() would then have no reason to
        // give.
        const QString reason
            = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("drawing failed");
        file.cancelWriting();
        return CannotWrite(path, reason);
    }
    if (!file.commit())
        return CannotWrite(path, file.errorString());
    return {};
}

} // namespace orvex::ui
