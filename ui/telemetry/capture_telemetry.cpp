/*
 * Turns the main window's capture into a telemetry table when asked. The capture is held by
 * reference and must outlive this object. build() comes first, extend() then follows a growing
 * capture, and replaced() or forget() leads back to the unbuilt state, in which table() gives
 * nullptr.
 */
#include "ui/telemetry/capture_telemetry.h"

#include "decode/errors.h"
#include "ui/telemetry/telemetry_model.h"

#include <QDir>
#include <QFileInfo>

namespace orvex::ui {

CaptureTelemetry::CaptureTelemetry(const CaptureData& data)
    : m_data(data)
{
}

void CaptureTelemetry::replaced(const QString& path)
{
    m_path = path;
    forget();
}

void CaptureTelemetry::build()
{
    // Stays true when the build throws: isBuilt() then holds with an empty table.
    m_built = true;
    try {
        m_table = TelemetryTable(m_data);
    } catch (const CaptureError&) {
        m_table = TelemetryTable();
        throw;
    }
}

void CaptureTelemetry::forget()
{
    m_table = TelemetryTable();
    m_built = false;
}

void CaptureTelemetry::extend()
{
    // Leaves m_built alone, so rows added before build() would not show through table().
    m_table.Extend(m_data);
}

const TelemetryTable* CaptureTelemetry::table() const
{
    return m_built ? &m_table : nullptr;
}

QString CaptureTelemetry::windowTitle() const
{
    if (m_path.isEmpty())
        return QStringLiteral("Telemetry");
    return QStringLiteral("Telemetry – %1").arg(QFileInfo(m_path).fileName());
}

QString CaptureTelemetry::emptyPlotText() const
{
    // A capture of no frame is none loaded.
    return m_data.frameCount == 0 ? QStringLiteral("Open a capture or choose the station archive") : QString();
}

QString CaptureTelemetry::suggestedPath(const QString& ending) const
{
    if (m_path.isEmpty())
        return QStringLiteral("telemetry") + ending;
    const QFileInfo capture(m_path);
    return capture.dir().filePath(capture.completeBaseName() + ending);
}

void CaptureTelemetry::showIn(TelemetryModel& model) const
{
    // The table is nullptr until built, while the capture is passed in either case.
    model.setTable(&m_data, table());
}

SourceCsv CaptureTelemetry::csv(FrameKind kind) const
{
    std::string csv = CsvHeader(kind, false);
    try {
        // Rows are appended to a local text, so a throw midway discards the header and the rows so
        // far.
        AppendCsvRows(m_data, m_table, kind, nullptr, csv);
    } catch (const CaptureError& error) {
        // A message no longer reads back as it did: nothing is written.
        return {std::nullopt, QString::fromLocal8Bit(error.what())};
    }
    return {std::move(csv), QString()};
}

} // namespace orvex::ui
