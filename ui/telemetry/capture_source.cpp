/*
 * Builds a telemetry table from a capture and gives it to the window, the model and the CSV
 * export. build() fills the table, extend() adds to it, and forget() and replaced() empty it;
 * m_built tells a table that is built but empty from none at all.
 */
#include "ui/telemetry/capture_source.h"

#include "decode/errors.h"
#include "ui/telemetry/telemetry_model.h"

#include <QDir>
#include <QFileInfo>

namespace orvex::ui {

CaptureSource::CaptureSource(const CaptureData& data)
    : m_data(data)
{
}

void CaptureSource::replaced(const QString& path)
{
    m_path = path;
    forget();
}

void CaptureSource::build()
{
    // Set before the attempt, so that after a failure table() gives an empty table and not
    // nullptr.
    m_built = true;
    try {
        m_table = TelemetryTable(m_data);
    } catch (const CaptureError&) {
        // The throw skips the assignment above, so the previous table would otherwise stay.
        m_table = TelemetryTable();
        throw;
    }
}

void CaptureSource::forget()
{
    m_table = TelemetryTable();
    m_built = false;
}

void CaptureSource::extend()
{
    m_table.Extend(m_data);
}

const TelemetryTable* CaptureSource::table() const
{
    return m_built ? &m_table : nullptr;
}

QString CaptureSource::windowTitle() const
{
    if (m_path.isEmpty())
        return QStringLiteral("Telemetry");
    return QStringLiteral("Telemetry – %1").arg(QFileInfo(m_path).fileName());
}

QString CaptureSource::emptyPlotText() const
{
    // A capture of no frame is none loaded.
    return m_data.frameCount == 0 ? QStringLiteral("Open a capture or choose the station archive") : QString();
}

QString CaptureSource::suggestedPath(const QString& ending) const
{
    if (m_path.isEmpty())
        return QStringLiteral("telemetry") + ending;
    // Beside the capture, with only the last suffix replaced: "pass.1.log" and ".csv" give
    // "pass.1.csv".
    const QFileInfo capture(m_path);
    return capture.dir().filePath(capture.completeBaseName() + ending);
}

void CaptureSource::showIn(TelemetryModel& model) const
{
    model.setTable(&m_data, table());
}

SourceCsv CaptureSource::csv(FrameKind kind) const
{
    std::string csv = CsvHeader(kind, false);
    try {
        AppendCsvRows(m_data, m_table, kind, nullptr, csv);
    } catch (const CaptureError& error) {
        // A message no longer reads back as it did: nothing is written.
        return {std::nullopt, QString::fromLocal8Bit(error.what())};
    }
    return {std::move(csv), QString()};
}

} // namespace orvex::ui
