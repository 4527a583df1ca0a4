#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace orvex::ui {

// Returns the picture of a baseline JPEG decoded with libjpeg, or a null image when the bytes
// are not a JPEG it can read (a damaged resource must not end the program).
QImage DecodeJpeg(const QByteArray& bytes);

// Returns the satellite photograph shown in the main window, from the program's resources.
QImage SatellitePhotograph();

// Resource path of the application icon.
inline const QString kApplicationIconPath = QStringLiteral(":/orvex/orvex-icon.png");

} // namespace orvex::ui
