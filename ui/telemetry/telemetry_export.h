#pragma once

#include <QByteArray>
#include <QString>

class QCustomPlot;

namespace orvex::ui {

// Writes bytes to path through a temporary file renamed over it, so that a failed write
// leaves any earlier file whole. Returns what went wrong, naming the path, or an empty text.
QString WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Writes the plot as it stands on screen to path: a PDF for a name ending in .pdf, a PNG for
// .png, in any letter case. Returns what went wrong, naming the path, or an empty text.
QString WritePlotFile(QCustomPlot& plot, const QString& path);

} // namespace orvex::ui
