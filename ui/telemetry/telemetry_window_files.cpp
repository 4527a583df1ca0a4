// What the Telemetry window writes and remembers: its CSV and plot files, and its settings.
#include "ui/telemetry/telemetry_window.h"

#include "decode/errors.h"
#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"
#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/source_bar.h"
#include "ui/telemetry/telemetry_export.h"
#include "ui/telemetry/telemetry_plot.h"
#include "ui/telemetry/telemetry_series.h"
#include "ui/telemetry/telemetry_settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QSplitter>

#include <exception>

namespace orvex::ui {

QString TelemetryWindow::suggestedPath(const QString& ending) const
{
    if (m_sourceBar->source() == SourceBar::Source::Archive)
        return QStringLiteral("station-archive") + ending;
    if (m_capturePath.isEmpty())
        return QStringLiteral("telemetry") + ending;
    const QFileInfo capture(m_capturePath);
    return capture.dir().filePath(capture.completeBaseName() + ending);
}

void TelemetryWindow::saveCsv()
{
    const FrameKind kind = currentKind();
    const QString ending = QLatin1Char('-') + QString::fromLatin1(FrameKindName(kind).data()) + QStringLiteral(".csv");
    const std::optional<QString> path = m_saveDialog->execute(
        this, QStringLiteral("Save as CSV"), suggestedPath(ending), {QStringLiteral("CSV files (*.csv)")});
    if (!path)
        return;
    std::string csv;
    if (m_sourceBar->source() == SourceBar::Source::Archive) {
        if (!m_archive)
            return;
        // Read again from the archive, with the same days: the snapshot keeps values, not bytes.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            csv = ArchiveCsv(
                archive::Archive(m_archiveLocation.toStdString(), archive::ArchiveAccess::Read), m_archive->query, kind);
        } catch (const std::exception& error) {
            QApplication::restoreOverrideCursor();
            m_messages.showError(this, QString::fromUtf8(error.what()));
            return;
        }
        QApplication::restoreOverrideCursor();
    } else {
        if (!m_built)
            buildTable();
        csv = CsvHeader(kind, false);
        try {
            AppendCsvRows(m_data, m_table, kind, nullptr, csv);
        } catch (const CaptureError& error) {
            // A message no longer reads back as it did: nothing is written.
            m_messages.showError(this, QString::fromLocal8Bit(error.what()));
            return;
        }
    }
    const QString failure = WriteFileAtomically(*path, QByteArray::fromStdString(csv));
    if (!failure.isEmpty())
        m_messages.showError(this, failure);
}

void TelemetryWindow::savePlot()
{
    const std::optional<QString> path
        = m_saveDialog->execute(this, QStringLiteral("Save plot"), suggestedPath(QStringLiteral("-plot.png")),
            {QStringLiteral("PNG image (*.png)"), QStringLiteral("PDF document (*.pdf)")});
    if (!path)
        return;
    const QString failure = WritePlotFile(*m_plot, *path);
    if (!failure.isEmpty())
        m_messages.showError(this, failure);
}

void TelemetryWindow::restoreSettings()
{
    const TelemetrySettings settings = LoadTelemetrySettings();
    if (!settings.geometry.isEmpty())
        restoreGeometry(settings.geometry);
    if (!settings.splitter.isEmpty())
        m_splitter->restoreState(settings.splitter);
    const QSignalBlocker quiet(m_seriesList);
    for (int i = 0; i < m_seriesList->count(); ++i) {
        QListWidgetItem* item = m_seriesList->item(i);
        const bool chosen = settings.plotted.contains(item->data(kSeriesRole).toString());
        item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
    m_plot->setSeries(SeriesFromKeys(settings.plotted));
}

void TelemetryWindow::saveSettings() const
{
    TelemetrySettings settings;
    settings.plotted = KeysOf(m_plot->series());
    settings.geometry = saveGeometry();
    settings.splitter = m_splitter->saveState();
    StoreTelemetrySettings(settings);
}

} // namespace orvex::ui
