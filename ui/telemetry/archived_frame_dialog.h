#pragma once

#include "archive/archive.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QPlainTextEdit;

namespace orvex::ui {

// Returns the lines the main window shows for a frame, decoded by the same steps from its bytes
// and reception time: the AX.25 header, the reception time in the user's format, the payload's
// class and its telemetry lines with their labels and units.
QStringList DecodedFrameLines(const archive::ArchivedFrame& frame);

// An archived frame, shown on its own since its capture need not be loaded: decoded as the main
// window decodes it, its bytes, and every reception of it (station, time, where it came from).
class ArchivedFrameDialog : public QDialog
{
    Q_OBJECT

public:
    ArchivedFrameDialog(const archive::ArchivedFrame& frame, const std::vector<archive::Reception>& receptions,
        QWidget* parent = nullptr);

    QString decodedText() const;

private:
    QPlainTextEdit* m_decoded;
};

} // namespace orvex::ui
