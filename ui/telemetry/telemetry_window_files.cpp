// What the Telemetry window writes and remembers: its CSV and plot files, and its settings.
#include "ui/telemetry/telemetry_window.h"

#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"
#include "ui/telemetry/telemetry_export.h"
#include "ui/telemetry/telemetry_plot.h"
#include "ui/telemetry/telemetry_series.h"
#include "ui/telemetry/telemetry_settings.h"

#include <QApplication>
#include <QListWidget>
#include <QSplitter>

namespace orvex::ui {

void TelemetryWindow::saveCsv()
{
    // Read once, before the dialog, so the suggested name and the rows written are of the same
    // kind.
    const FrameKind kind = currentKind();
    const QString ending = QLatin1Char('-') + QString::fromLatin1(FrameKindName(kind).data()) + QStringLiteral(".csv");
    const std::optional<QString> path = m_saveDialog->execute(
        this, QStringLiteral("Save as CSV"), source().suggestedPath(ending), {QStringLiteral("CSV files (*.csv)")});
    // Asking for the path first means that a cancelled dialog costs no building of the table.
    if (!path)
        return;
    // The capture's table is built for the file; the archive's is saved only once it is read.
    if (!showsArchive() && !m_capture.isBuilt())
        buildTable();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SourceCsv csv = source().csv(kind);
    QApplication::restoreOverrideCursor();
    if (!csv.failure.isEmpty()) {
        m_messages.showError(this, csv.failure);
        return;
    }
    // Neither a failure nor bytes means there is nothing to save: no file is written and no
    // message appears.
    if (!csv.bytes)
        return;
    // The result is the error text, empty on success.
    const QString failure = WriteFileAtomically(*path, QByteArray::fromStdString(*csv.bytes));
    if (!failure.isEmpty())
        m_messages.showError(this, failure);
}

void TelemetryWindow::savePlot()
{
    const std::optional<QString> path
        = m_saveDialog->execute(this, QStringLiteral("Save plot"), source().suggestedPath(QStringLiteral("-plot.png")),
            {QStringLiteral("PNG image (*.png)"), QStringLiteral("PDF document (*.pdf)")});
    if (!path)
        return;
    // Only the path is passed on, not the file type picked in the dialog, so the format has to
    // follow from the name.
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
    // Without this each setCheckState() that changes an item would run seriesChecked(), which
    // saves the settings. With two stored series, ticking the first would store a list holding
    // that one alone.
    const QSignalBlocker quiet(m_seriesList);
    for (int i = 0; i < m_seriesList->count(); ++i) {
        QListWidgetItem* item = m_seriesList->item(i);
        const bool chosen = settings.plotted.contains(item->data(kSeriesRole).toString());
        item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
    }
    // The plot gets all series in one go, from the same keys that set the check marks.
    m_plot->setSeries(SeriesFromKeys(settings.plotted));
}

// The series come from the plot and not from the check marks, so m_plot must be up to date first,
// as seriesChecked() sees to. Every call stores all three values together.
void TelemetryWindow::saveSettings() const
{
    TelemetrySettings settings;
    settings.plotted = KeysOf(m_plot->series());
    settings.geometry = saveGeometry();
    settings.splitter = m_splitter->saveState();
    StoreTelemetrySettings(settings);
}

} // namespace orvex::ui
