/*
 * Sets up a Telemetry window over a capture written to a temporary directory, and lets tests read
 * and work its widgets. The constructor decodes the capture before it makes the window, because
 * the window is constructed from that data. The free functions need only a window and find its
 * widgets by object name, so they work equally on one opened from the main window.
 */
#include "tests/ui/telemetry_fixture.h"

#include "decode/capture_reader.h"
#include "decode/unescape.h"

#include "ui/telemetry/source_bar.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace orvex::test {

std::string MixedCapture()
{
    return kiss::RawTimeRecord(kReceptionTime) + SatelliteRecord(kTrxPayload)
        + kiss::RawTimeRecord(kReceptionTime + 1000) + SatelliteRecord(kObcPayload)
        + kiss::RawTimeRecord(kReceptionTime + 2000) + SatelliteRecord(kTestMessagePayload)
        + SatelliteRecord(kDamagedTrxPayload) + kiss::TextTimeRecord(kTextTime) + SatelliteRecord(kObcPayload);
}

TelemetryUnderTest::TelemetryUnderTest(const std::string& capture)
{
    m_messages.recordInsteadOfShowing();
    reload(capture);
    reopen();
}

void TelemetryUnderTest::reload(const std::string& capture)
{
    // Decodes into an empty object, so nothing of the earlier capture stays. The move assignment
    // keeps m_data at the same address. The window is not told: a caller that wants it to follow
    // must notify it.
    CaptureData fresh;
    ReadCaptureFile(m_dir.write("capture.kss", capture), fresh);
    UnescapeFrames(fresh);
    m_data = std::move(fresh);
}

void TelemetryUnderTest::reopen()
{
    // Destroys the old window first; make_unique alone would build the new one while the old still
    // existed.
    m_window.reset();
    m_window = std::make_unique<ui::TelemetryWindow>(m_data, m_messages);
    m_window->captureReplaced(QString::fromStdString(m_dir.file("capture.kss")));
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qFatal("the Telemetry window was not shown");
}

QTableView* TableOf(ui::TelemetryWindow& window, const QString& kind)
{
    auto* view = window.findChild<QTableView*>(kind + QStringLiteral("Table"));
    if (view == nullptr)
        qFatal("no table %s", qPrintable(kind));
    return view;
}

QStringList RowsOf(const QAbstractItemModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void ChooseValue(ui::TelemetryWindow& window, const QString& title, bool chosen)
{
    auto* list = window.findChild<QListWidget*>(QStringLiteral("seriesList"));
    const QList<QListWidgetItem*> found = list->findItems(title, Qt::MatchExactly);
    if (found.size() != 1)
        qFatal("no value %s to choose", qPrintable(title));
    found.constFirst()->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
}

QStringList ChosenValues(ui::TelemetryWindow& window)
{
    auto* list = window.findChild<QListWidget*>(QStringLiteral("seriesList"));
    QStringList chosen;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            chosen << list->item(i)->text();
    }
    return chosen;
}

void ShowArchive(ui::TelemetryWindow& window)
{
    // QSignalSpy::wait counts only signals that arrive while it waits, so the archive must still
    // be being read when setSource returns.
    QSignalSpy shown(&window, &ui::TelemetryWindow::archiveShown);
    window.sourceBar().setSource(ui::SourceBar::Source::Archive);
    QVERIFY(window.isReadingArchive());
    QVERIFY(shown.wait(kArchiveWaitMs));
}

QString ArchiveState(ui::TelemetryWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("archiveState"))->text();
}

} // namespace orvex::test
