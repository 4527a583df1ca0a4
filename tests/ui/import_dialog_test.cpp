// "Import captures…": progress, Cancel, a line per file and the summary.
#include "tests/ui/station_test.h"

#include "archive/archive.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/silent_server.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/fixture_captures.h"
#include "tests/ui/program_under_test.h"
#include "tests/ui/station_fixture.h"
#include "ui/elided_label.h"
#include "ui/station/capture_import.h"
#include "ui/station/import_dialog.h"
#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/source_bar.h"
#include "ui/telemetry/telemetry_window.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;

namespace {

// An upper bound for slow machines: the waits end as soon as their condition holds, so it costs
// time only when a test fails.
constexpr int kWaitMs = 60000;
// 2026-12-13 09:41:07.999 UTC, and a day later.
constexpr std::uint64_t kDay = 86400000;

QStringList Lines(ui::ImportDialog& dialog)
{
    auto* files = dialog.findChild<QListWidget*>(QStringLiteral("files"));
    QStringList lines;
    for (int i = 0; i < files->count(); ++i)
        lines << files->item(i)->text();
    return lines;
}

// Every text the dialog shows.
QString DialogText(ui::ImportDialog& dialog)
{
    // Takes labels at any depth, hidden ones too, since findChildren does not ask whether a widget
    // is visible.
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    return texts.join(QLatin1Char('\n')) + dialog.windowTitle();
}

QString Summary(ui::ImportDialog& dialog)
{
    return dialog.findChild<QLabel*>(QStringLiteral("summary"))->text();
}

// Imports paths as "Import captures…" does and waits for the end.
void ImportAndWait(ui::ImportDialog& dialog)
{
    dialog.show();
    dialog.start();
    // This wait also runs the event loop that the import's signals need. On a timeout the macro
    // returns from this helper alone: the test is marked as failed, but the caller goes on with
    // its next line.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isRunning(), kWaitMs);
}

std::uint64_t FramesIn(const std::string& archive)
{
    // Opens the archive anew for each count and lets it go at the end of the statement, so the
    // number comes from what was stored and not from anything the dialog holds.
    return archive::Archive(archive).counts().frames;
}

// ORVEX-0.kss to ORVEX-<count - 1>.kss, a day apart, with 3 beacons each.
QStringList WriteDailyCaptures(const TempDir& dir, int count)
{
    QStringList paths;
    for (int day = 0; day < count; ++day) {
        const std::string name = "ORVEX-" + std::to_string(day) + ".kss";
        // The last argument runs 0, 3, 6 and so on, in step with the 3 beacons of each file. kDay
        // is 64 bits wide, which the product needs: day 39 is 3,369,600,000 ms on, more than an
        // int holds.
        paths << QString::fromStdString(dir.write(name, BeaconCapture(kReceptionTime + day * kDay, 3, day * 3)));
    }
    return paths;
}

// Cancels as the first file is done, as a user would, and waits for the end; the import waits
// until the window has taken the click, so it stops after that file however fast the files go in.
void CancelAfterTheFirstFile(ui::ImportDialog& dialog)
{
    // Must be set before the start, or the first file could be done without it. The hook runs in
    // the import's thread, while reject() belongs to the dialog's. The blocking call hands it over
    // and holds the import until it returns; made from the dialog's own thread it would deadlock.
    // The wait in ImportAndWait runs the event loop that takes the call.
    dialog.findChild<ui::CaptureImport*>()->afterFile = [&dialog](int file) {
        if (file == 0)
            QMetaObject::invokeMethod(
                &dialog, [&dialog] { dialog.reject(); }, Qt::BlockingQueuedConnection);
    };
    ImportAndWait(dialog);
}

} // namespace

void TestStation::importShowsEachFileAndASummary()
{
    const TempDir dir;
    const std::string first = dir.write("ORVEX-2026-12-13.kss", BeaconCapture(kReceptionTime, 3));
    // Just a path: nothing is written there, so opening it fails. The two files that cannot be
    // read stand between two good ones, which shows that a failure does not end the import.
    const std::string missing = dir.file("ORVEX-2026-12-14.kss");
    const std::string empty = dir.write("empty.kss", "");
    const std::string second = dir.write("ORVEX-2026-12-15.kss", BeaconCapture(kReceptionTime + 2 * kDay, 2, 3));
    const std::string archive = dir.file("archive.sqlite");
    const QStringList paths{QString::fromStdString(first), QString::fromStdString(missing),
        QString::fromStdString(empty), QString::fromStdString(second)};

    ui::ImportDialog dialog(QString::fromStdString(archive), QStringLiteral("DL1ABC"), paths);
    // Both spies are in place before the start, so that the first signal, with 0 bytes done, is
    // caught too.
    QSignalSpy progress(dialog.findChild<ui::CaptureImport*>(), &ui::CaptureImport::progress);
    QSignalSpy changed(&dialog, &ui::ImportDialog::archiveChanged);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("target"))->text(),
        QStringLiteral("Into %1, received by DL1ABC").arg(QString::fromStdString(archive)));
    ImportAndWait(dialog);

    // One line per file in the order given, whatever became of it. An error takes the place of the
    // counts and still names the file.
    QCOMPARE(Lines(dialog),
        (QStringList{QStringLiteral("%1: 3 satellite frames, 3 new").arg(paths[0]),
            QStringLiteral("cannot open capture file '%1': No such file or directory").arg(paths[1]),
            QStringLiteral("%1: not a KISS capture").arg(paths[2]),
            QStringLiteral("%1: 2 satellite frames, 2 new").arg(paths[3])}));
    // Frames are summed over the files that were read, 3 + 2 = 5; the other two are counted apart.
    QCOMPARE(
        Summary(dialog), QStringLiteral("2 files imported: 5 satellite frames, 5 new. 2 files could not be read."));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("currentFile"))->text(), QStringLiteral("Done."));
    // The bar ends full although two files could not be read, so their share does not leave it
    // short.
    QCOMPARE(dialog.findChild<QProgressBar*>()->value(), dialog.findChild<QProgressBar*>()->maximum());
    // Progress came file by file, over the bytes of all of them.
    QVERIFY(progress.size() >= paths.size());
    QCOMPARE(progress.constFirst().at(0).toULongLong(), 0ULL);
    // The third argument is the file's index from 0, so 3 is the last of the four.
    QCOMPARE(progress.constLast().at(2).toInt(), 3);
    // One signal for the whole import, not one for each file that added frames.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(FramesIn(archive), std::uint64_t{5});
    // Cancel has become Close.
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    // button() gives null for a button the box does not hold, so this fails if Cancel was not
    // exchanged for Close.
    QVERIFY(buttons->button(QDialogButtonBox::Close) != nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Close), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestStation::importingAgainAddsNothing()
{
    const TempDir dir;
    const QString path = QString::fromStdString(dir.write("pass.kss", BeaconCapture(kReceptionTime, 4)));
    const QString archive = QString::fromStdString(dir.file("archive.sqlite"));
    {
        // The block ends the first dialog before the second one works on the same archive.
        ui::ImportDialog dialog(archive, QStringLiteral("DL1ABC"), {path});
        ImportAndWait(dialog);
    }
    // The same capture under another call sign adds nothing, and says where it is.
    ui::ImportDialog again(archive, QStringLiteral("OK2XYZ"), {path, path});
    ImportAndWait(again);
    const QString filed
        = QStringLiteral("%1: 4 satellite frames, 0 new (in the archive already, filed under the call sign DL1ABC)");
    // The path was given twice and gets two lines. Both name DL1ABC, under which the frames were
    // first filed, and not the OK2XYZ of this import. The summary adds up what was found in the
    // files, 4 + 4 = 8, while the archive stays at 4.
    QCOMPARE(Lines(again), (QStringList{filed.arg(path), filed.arg(path)}));
    QCOMPARE(Summary(again), QStringLiteral("2 files imported: 8 satellite frames, 0 new."));
    QCOMPARE(FramesIn(archive.toStdString()), std::uint64_t{4});
}

// Imported under the wrong call sign, the captures are taken out from the same dialog, after a
// question that a Cancel answers with nothing done; imported again they go in under the right one.
void TestStation::wronglyFiledCapturesAreTakenOutAndFiledAnew()
{
    const TempDir dir;
    const QString path = QString::fromStdString(dir.write("pass.kss", BeaconCapture(kReceptionTime, 4)));
    const QString other = QString::fromStdString(dir.write("other.kss", BeaconCapture(kReceptionTime + kDay, 2, 10)));
    const QString archive = QString::fromStdString(dir.file("archive.sqlite"));
    ui::ImportDialog wrong(archive, QStringLiteral("QX0XXX"), {path, other});
    QSignalSpy changed(&wrong, &ui::ImportDialog::archiveChanged);
    ImportAndWait(wrong);
    QCOMPARE(changed.size(), 1);
    auto* takeOut = wrong.findChild<QPushButton*>(QStringLiteral("takeOut"));
    QVERIFY(takeOut != nullptr);
    QCOMPARE(takeOut->text(), QStringLiteral("Take out of the archive…"));

    // Cancel comes first, since the button is gone once the captures have been taken out. After
    // Cancel the archive still holds 4 + 2 = 6 frames, after the yes none.
    for (const bool answer : {false, true}) {
        QTest::mouseClick(takeOut, Qt::LeftButton);
        // The click returns with the question still open, so it can be found as a child of the
        // dialog and answered from here.
        auto* question = wrong.findChild<QMessageBox*>(QStringLiteral("takeOutQuestion"));
        QVERIFY(question != nullptr);
        QVERIFY(question->text().contains(QStringLiteral("these 2 captures")));
        if (answer)
            QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("takeOutYes")), Qt::LeftButton);
        else
            QTest::mouseClick(question->button(QMessageBox::Cancel), Qt::LeftButton);
        // Waits until the answered box is really deleted; otherwise the next round could find the
        // old question instead of its own.
        QTRY_VERIFY(wrong.findChild<QMessageBox*>(QStringLiteral("takeOutQuestion")) == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!wrong.isRunning(), kWaitMs);
        QCOMPARE(FramesIn(archive.toStdString()), answer ? std::uint64_t{0} : std::uint64_t{6});
    }
    // The take-out's lines replace those of the import rather than following them.
    QCOMPARE(Lines(wrong),
        (QStringList{QStringLiteral("%1: 4 receptions taken out").arg(path),
            QStringLiteral("%1: 2 receptions taken out").arg(other)}));
    QCOMPARE(Summary(wrong), QStringLiteral("2 files taken out: 6 receptions."));
    QCOMPARE(wrong.findChild<QLabel*>(QStringLiteral("target"))->text(), QStringLiteral("Out of %1").arg(archive));
    // One signal from the import and one from the take-out; the question answered with Cancel
    // added none.
    QCOMPARE(changed.size(), 2);
    QVERIFY(wrong.findChild<QPushButton*>(QStringLiteral("takeOut")) == nullptr);

    ui::ImportDialog right(archive, QStringLiteral("DL1ABC"), {path});
    ImportAndWait(right);
    // "4 new" is the proof that the take-out left nothing behind: frames still in the archive
    // would be counted as 0 new, as in importingAgainAddsNothing.
    QCOMPARE(Lines(right), QStringList{QStringLiteral("%1: 4 satellite frames, 4 new").arg(path)});
    std::string stations;
    // One entry per frame, so a trace of QX0XXX beside the right call sign would show up in the
    // text.
    archive::Archive(archive.toStdString()).forEachFrame({}, [&stations](const archive::ArchivedFrame& frame) {
        stations += std::string(frame.stations) + ";";
        return true;
    });
    QCOMPARE(stations, std::string("DL1ABC;DL1ABC;DL1ABC;DL1ABC;"));
}

// Taking out after a cancelled import is a run of its own: it names each file as it goes.
void TestStation::takingOutAfterACancelledImportShowsEachFile()
{
    const TempDir dir;
    ui::ImportDialog dialog(
        QString::fromStdString(dir.file("archive.sqlite")), QStringLiteral("QX0XXX"), WriteDailyCaptures(dir, 3));
    // Leaves the archive with the 3 frames of ORVEX-0.kss; the other two files have not gone in.
    CancelAfterTheFirstFile(dialog);
    auto* current = dialog.findChild<QLabel*>(QStringLiteral("currentFile"));
    QCOMPARE(current->text(), QStringLiteral("Cancelled."));
    auto* takeOut = dialog.findChild<QPushButton*>(QStringLiteral("takeOut"));
    QVERIFY(takeOut != nullptr);

    QTest::mouseClick(takeOut, Qt::LeftButton);
    auto* question = dialog.findChild<QMessageBox*>(QStringLiteral("takeOutQuestion"));
    QVERIFY(question != nullptr);
    QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("takeOutYes")), Qt::LeftButton);
    // The take-out's own import, which has sent nothing yet: its signals come through the event
    // loop. What the line says is read as each file's progress has been shown.
    ui::CaptureImport* taking = nullptr;
    // The dialog can still hold the finished import beside the new one, so the flag tells them
    // apart. No event loop may run between the click and the connect below, or the first signals
    // would be missed.
    for (ui::CaptureImport* import : dialog.findChildren<ui::CaptureImport*>()) {
        if (import->takeOut)
            taking = import;
    }
    QVERIFY(taking != nullptr);
    QStringList shown;
    // With the dialog as context the lambda runs in the dialog's thread, where the label may be
    // read. Progress can come several times for one file, so a text equal to the last one is
    // dropped.
    connect(taking, &ui::CaptureImport::progress, &dialog, [&shown, current] {
        if (shown.isEmpty() || shown.constLast() != current->text())
            shown << current->text();
    });
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isRunning(), kWaitMs);
    QVERIFY(dialog.isVisible());
    // The count starts afresh at 1 of 3 and covers the files of the take-out, not what was left of
    // the import.
    QVERIFY2(shown.contains(QStringLiteral("Taking out ORVEX-0.kss (1 of 3)")), qPrintable(shown.join(u'|')));
    QCOMPARE(current->text(), QStringLiteral("Done."));
    // The take-out goes through all three files, but just the first had been imported, so its 3
    // receptions are all there is to remove.
    QCOMPARE(Summary(dialog), QStringLiteral("3 files taken out: 3 receptions."));
}

void TestStation::cancelStopsAndTheNextImportCompletes()
{
    const TempDir dir;
    constexpr int kFiles = 40;
    const QStringList paths = WriteDailyCaptures(dir, kFiles);
    const QString archive = QString::fromStdString(dir.file("archive.sqlite"));
    ui::ImportDialog dialog(archive, QStringLiteral("DL1ABC"), paths);
    CancelAfterTheFirstFile(dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("currentFile"))->text(), QStringLiteral("Cancelled."));
    // A file the import did not reach has no line, so the number of lines is the number of files
    // done.
    const int imported = static_cast<int>(Lines(dialog).size());
    QCOMPARE(imported, 1);
    // With 1 of 40 files done this reads "1 file imported: 3 satellite frames, 3 new. 39 files
    // were not imported." The one argument for %2 fills both of its places.
    QCOMPARE(Summary(dialog),
        QStringLiteral("%1 imported: %2 satellite frames, %2 new. %3 not imported.")
            .arg(imported == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(imported))
            .arg(imported * 3)
            .arg(kFiles - imported == 1 ? QStringLiteral("1 file was")
                                        : QStringLiteral("%1 files were").arg(kFiles - imported)));
    // What went in before the cancel stays in the archive; it is not rolled back.
    QCOMPARE(FramesIn(archive.toStdString()), static_cast<std::uint64_t>(imported * 3));
    // Close now closes.
    dialog.reject();
    // The same reject() that cancels a running import closes the dialog once nothing runs.
    QVERIFY(!dialog.isVisible());

    ui::ImportDialog again(archive, QStringLiteral("DL1ABC"), paths);
    ImportAndWait(again);
    // The second run reads all 40 files, 120 frames, and finds the first file's 3 in the archive
    // already, so 39 * 3 = 117 are new.
    QCOMPARE(Summary(again),
        QStringLiteral("%1 files imported: %2 satellite frames, %3 new.")
            .arg(kFiles)
            .arg(kFiles * 3)
            .arg((kFiles - imported) * 3));
    QCOMPARE(FramesIn(archive.toStdString()), static_cast<std::uint64_t>(kFiles * 3));
}

void TestStation::archiveThatCannotBeOpenedIsNamed()
{
    const TempDir dir;
    const QString path = QString::fromStdString(dir.write("pass.kss", BeaconCapture(kReceptionTime, 2)));
    // A valid SQLite signature followed by junk, 16 + 4080 = 4096 bytes, so the file is refused
    // for its content and not for its first bytes. The length of 16 keeps the zero byte that ends
    // the signature; without it the string would stop short of it.
    const std::string notArchive
        = dir.write("notes.sqlite", std::string("SQLite format 3\0", 16) + std::string(4080, 'x'));
    ui::ImportDialog dialog(QString::fromStdString(notArchive), QString(), {path});
    QSignalSpy changed(&dialog, &ui::ImportDialog::archiveChanged);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("target"))->text(),
        QStringLiteral("Into %1, without a call sign").arg(QString::fromStdString(notArchive)));
    ImportAndWait(dialog);
    // The archive fails to open before the first capture is read, so no file gets a line, and the
    // capture counts as not imported rather than as unreadable.
    QCOMPARE(Lines(dialog), QStringList());
    QCOMPARE(Summary(dialog),
        QStringLiteral("archive '%1': file is not a database\n0 files imported: 0 satellite frames, 0 new. 1 file was "
                       "not imported.")
            .arg(QString::fromStdString(notArchive)));
    QCOMPARE(changed.size(), 0);
    // The file is left as it was.
    QCOMPARE(ReadFile(notArchive).size(), std::size_t{4096});
}

// A server that takes the connection and never answers, with far more time to answer than the
// test waits: Cancel stops the wait at once, Cancel again or closing the window closes at once,
// and a dialog that goes while its import waits does not wait for it.
void TestStation::cancelAndCloseDoNotWaitForASilentServer()
{
    const SilentServer server;
    // Set before the first dialog starts, so that it applies to every connection tried here.
    const ScopedEnvironment timeout("ORVEX_ARCHIVE_CONNECT_TIMEOUT", "120");
    const TempDir dir;
    const QString path = QString::fromStdString(dir.write("pass.kss", BeaconCapture(kReceptionTime, 2)));
    const QString archive
        = QStringLiteral("postgresql://station:S3cretPW@%1/archive").arg(QString::fromStdString(server.address()));
    // Far below the time the server is given, so an import that ends within it was broken off and
    // did not just run out of time.
    constexpr int kAtOnceMs = 10000;

    ui::ImportDialog cancelled(archive, QStringLiteral("DL1ABC"), {path});
    // The target label names the archive, and the password in its address must not come along.
    QVERIFY(!DialogText(cancelled).contains(QStringLiteral("S3cretPW")));
    cancelled.show();
    cancelled.start();
    // Lets the event loop run and the import reach the server, so that Cancel meets a connection
    // already waiting.
    QTest::qWait(100);
    QCOMPARE(
        cancelled.findChild<QLabel*>(QStringLiteral("currentFile"))->text(), QStringLiteral("Opening the archive…"));
    auto* buttons = cancelled.findChild<QDialogButtonBox*>();
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    // Cancelling a running import leaves the dialog open so that it can show the outcome; closing
    // takes a second click.
    QVERIFY(cancelled.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!cancelled.isRunning(), kAtOnceMs);
    QCOMPARE(cancelled.findChild<QLabel*>(QStringLiteral("currentFile"))->text(), QStringLiteral("Cancelled."));
    QCOMPARE(
        Summary(cancelled), QStringLiteral("0 files imported: 0 satellite frames, 0 new. 1 file was not imported."));
    // The box is the same but its button has changed, so it is looked up again under Close.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Close), Qt::LeftButton);
    QVERIFY(!cancelled.isVisible());

    ui::ImportDialog twice(archive, QStringLiteral("DL1ABC"), {path});
    twice.show();
    twice.start();
    // No events are handled between the two calls: the first asks the import to stop, the second
    // has to close the window while that import may still be waiting.
    twice.reject();
    twice.reject();
    QVERIFY(!twice.isVisible());

    ui::ImportDialog closed(archive, QStringLiteral("DL1ABC"), {path});
    closed.show();
    closed.start();
    QVERIFY(closed.close());
    QVERIFY(!closed.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!closed.isRunning(), kAtOnceMs);

    // As the menu opens it: deleted as it closes, its import still waiting.
    QPointer<ui::ImportDialog> deleted = new ui::ImportDialog(archive, QStringLiteral("DL1ABC"), {path});
    // The QPointer turns null when the dialog is deleted, which is how the test sees the deletion
    // without touching a dead object.
    deleted->setAttribute(Qt::WA_DeleteOnClose);
    deleted->open();
    deleted->start();
    // Makes sure the import is under way; closing an idle dialog would prove nothing here.
    QVERIFY(deleted->isRunning());
    deleted->close();
    QTRY_VERIFY_WITH_TIMEOUT(deleted.isNull(), kAtOnceMs);
}

void TestStation::menuImportsIntoTheStationArchive()
{
    const TempDir dir;
    const std::string archive = dir.file("archive.sqlite");
    // Stored before the program starts, so that it comes up with this archive path.
    StoreArchiveSettings(archive, QStringLiteral("DL1ABC"));
    const QString path = QString::fromStdString(dir.write("pass.kss", BeaconCapture(kReceptionTime, 3)));
    ProgramUnderTest program(dir.path());
    // The Telemetry window says there is no archive yet, and reading makes none.
    program.choose(QStringLiteral("Telemetry1"));
    ui::TelemetryWindow* telemetry = program.mainWindow().telemetryWindow();
    telemetry->sourceBar().setSource(ui::SourceBar::Source::Archive);
    auto* state = telemetry->findChild<ui::ElidedLabel*>(QStringLiteral("archiveState"));
    QVERIFY(state != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(
        state->text(), QStringLiteral("no station archive at %1").arg(QString::fromStdString(archive)), kWaitMs);
    QVERIFY(telemetry->archiveSnapshot() == nullptr);
    // Checks the disk as well as the window: looking for an archive must not create an empty one.
    QVERIFY(!QFileInfo::exists(QString::fromStdString(archive)));

    // Cancelling the file dialog imports nothing.
    auto* files = program.mainWindow().findChild<ui::CaptureFilesDialog*>();
    // An empty list stands for a file dialog that was cancelled.
    files->setNextAnswer({});
    program.choose(QStringLiteral("Importcaptures1"));
    QVERIFY(program.mainWindow().findChild<ui::ImportDialog*>() == nullptr);

    // Without a call sign nothing is asked nor imported: the receptions would be filed under none.
    StoreArchiveSettings(archive, QString());
    // This answer is left unused, as the missing call sign stops the import before the file dialog
    // is asked. It serves the next import below, for which no new answer is set.
    files->setNextAnswer({path});
    program.choose(QStringLiteral("Importcaptures1"));
    QVERIFY(program.mainWindow().findChild<ui::ImportDialog*>() == nullptr);
    // Exactly one message: the cancelled file dialog before it gave none.
    QCOMPARE(program.messages().recorded().size(), 1);
    QVERIFY2(program.messages().recorded().front().contains(QStringLiteral("No call sign is set")),
        qPrintable(program.messages().recorded().front()));
    QVERIFY(!QFileInfo::exists(QString::fromStdString(archive)));

    // The settings change while the program runs, so they have to be read at each import and not
    // just at the start.
    StoreArchiveSettings(archive, QStringLiteral("DL1ABC"));
    program.choose(QStringLiteral("Importcaptures1"));
    auto* dialog = program.mainWindow().findChild<ui::ImportDialog*>();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isModal());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isRunning(), kWaitMs);
    QCOMPARE(Summary(*dialog), QStringLiteral("1 file imported: 3 satellite frames, 3 new."));
    // The window reads the archive again with the new frames.
    QTRY_VERIFY_WITH_TIMEOUT(
        telemetry->archiveSnapshot() != nullptr && telemetry->archiveSnapshot()->frameCount() == 3, kWaitMs);
    QCOMPARE(telemetry->archiveSnapshot()->stationsOf(0), std::string_view("DL1ABC"));
}
