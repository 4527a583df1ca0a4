// "Save as CSV…" and "Save plot…" of the Telemetry window.
#include "tests/ui/telemetry_test.h"

#include "tests/ui/telemetry_fixture.h"
#include "ui/telemetry/telemetry_plot.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace orvex;
using namespace orvex::test;

namespace {

// An unreadable file gives "(missing)" instead of an empty array, so a save that wrote nothing
// fails the comparison with a readable text and cannot be taken for an empty file.
QByteArray Contents(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The button is looked up by its object name, not by its caption. The click is delivered before
// this returns, and the tests check the saved file and the messages straight after it without
// waiting.
void Click(ui::TelemetryWindow& window, const QString& button)
{
    QTest::mouseClick(window.findChild<QPushButton*>(button), Qt::LeftButton);
}

} // namespace

void TestTelemetry::savedCsvHasTheCommandLineBytes_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("suggested");

    // The tab index and the frame kind have to agree: the first chooses what the window saves, the
    // second what the test expects.
    QTest::newRow("TRX, with a damaged beacon") << 0 << int(FrameKind::Trx) << QStringLiteral("capture-trx.csv");
    QTest::newRow("OBC, with a text time") << 1 << int(FrameKind::Obc) << QStringLiteral("capture-obc.csv");
    QTest::newRow("Messages, with a comma to quote")
        << 2 << int(FrameKind::Message) << QStringLiteral("capture-message.csv");
}

void TestTelemetry::savedCsvHasTheCommandLineBytes()
{
    QFETCH(int, tab);
    QFETCH(int, kind);
    QFETCH(QString, suggested);
    TelemetryUnderTest telemetry(MixedCapture());
    // The target exists before the save, so a writer that appended to it or left some of the old
    // bytes behind would fail the byte comparison below.
    const std::string path = telemetry.dir().write("saved.csv", "an older file, replaced whole");
    telemetry.window().findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(tab);
    // The answer has to be queued before the click, because the click is what opens the save
    // dialog.
    telemetry.window().saveDialog().setNextAnswer(QString::fromStdString(path));

    Click(telemetry.window(), QStringLiteral("saveCsvButton"));

    const auto frameKind = static_cast<FrameKind>(kind);
    // The expected bytes come from the CSV functions run over a table built anew from the same
    // data, not from a literal, so a change of the CSV format needs no change here.
    std::string expected = CsvHeader(frameKind, false);
    AppendCsvRows(telemetry.data(), TelemetryTable(telemetry.data()), frameKind, nullptr, expected);
    QCOMPARE(Contents(path), QByteArray::fromStdString(expected));
    // The suggestion lies in the capture's own folder and joins its base name to the kind:
    // capture.kss on the TRX tab gives capture-trx.csv.
    QCOMPARE(telemetry.window().saveDialog().lastSuggested(),
        QString::fromStdString(telemetry.dir().file(suggested.toStdString())));
    QCOMPARE(telemetry.messages().recorded(), QStringList());
}

void TestTelemetry::failedSaveSaysWhereAndWhy_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("CSV into a missing folder")
        << QStringLiteral("saveCsvButton") << QStringLiteral("no-such-folder/t.csv") << QStringLiteral("No such file");
    QTest::newRow("plot into a missing folder")
        << QStringLiteral("savePlotButton") << QStringLiteral("no-such-folder/p.png") << QStringLiteral("No such file");
    // This path lies in a folder that exists, so only the suffix can make the save fail.
    QTest::newRow("plot as neither PNG nor PDF") << QStringLiteral("savePlotButton") << QStringLiteral("plot.jpg")
                                                 << QStringLiteral("a plot is saved as .png or .pdf");
}

void TestTelemetry::failedSaveSaysWhereAndWhy()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    TelemetryUnderTest telemetry(MixedCapture());
    const QString path = QString::fromStdString(telemetry.dir().file(name.toStdString()));
    telemetry.window().saveDialog().setNextAnswer(path);

    Click(telemetry.window(), button);

    QCOMPARE(telemetry.messages().recorded().size(), 1);
    const QString message = telemetry.messages().recorded().constFirst();
    // The message has to name the full path in quotes as well as the reason. On failure the whole
    // message is printed.
    QVERIFY2(message.contains(QStringLiteral("'%1'").arg(path)) && message.contains(reason), qPrintable(message));
    QVERIFY(!QFile::exists(path));
    // A cancelled dialog writes nothing and says nothing.
    telemetry.window().saveDialog().setNextAnswer(std::nullopt);
    Click(telemetry.window(), button);
    // Still the one message of the failed save above; a second would mean that cancelling was
    // reported as an error.
    QCOMPARE(telemetry.messages().recorded().size(), 1);
}

void TestTelemetry::savedPlotIsPngOrPdf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("signature");

    // The hex escape ends after 89 because P is not a hex digit, so the array holds four bytes.
    QTest::newRow("PNG") << QStringLiteral("plot.png") << QByteArray("\x89PNG");
    QTest::newRow("PDF, suffix in capitals") << QStringLiteral("plot.PDF") << QByteArray("%PDF");
}

void TestTelemetry::savedPlotIsPngOrPdf()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, signature);
    TelemetryUnderTest telemetry(MixedCapture());
    const std::string path = telemetry.dir().file(name.toStdString());
    telemetry.window().saveDialog().setNextAnswer(QString::fromStdString(path));

    Click(telemetry.window(), QStringLiteral("savePlotButton"));

    QCOMPARE(telemetry.messages().recorded(), QStringList());
    // The suggested name ends in .png in both rows; the format written follows the name the dialog
    // answers with.
    QCOMPARE(telemetry.window().saveDialog().lastSuggested(),
        QString::fromStdString(telemetry.dir().file("capture-plot.png")));
    const QByteArray written = Contents(path);
    QVERIFY2(written.startsWith(signature), written.left(16).toHex().constData());
    if (signature.startsWith("\x89PNG")) {
        const QImage image = QImage::fromData(written);
        // The image is measured in device pixels: a plot of 800 by 400 at a ratio of 1.5 has to
        // give 1200 by 600.
        QCOMPARE(image.size(), telemetry.window().plot().size() * telemetry.window().plot().devicePixelRatioF());
    }
}
