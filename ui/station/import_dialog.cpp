/*
 * Shows one run of CaptureImport: a line for each file, a progress bar in thousandths and a
 * summary at the end. The import's signals drive the display, and the counters gathered from the
 * file outcomes feed the summary. After an import the same dialog can run a second time over the
 * same files to take them out again, with a fresh CaptureImport and the same handlers.
 */
#include "ui/station/import_dialog.h"

#include "ui/station/capture_import.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace orvex::ui {

namespace {

// The progress bar counts in thousandths: byte counts do not fit its int.
constexpr int kProgressSteps = 1000;

// "FILE: N satellite frames, K new", as the command line says it.
QString OutcomeText(const CaptureImportOutcome& outcome)
{
    if (!outcome.error.isEmpty())
        return outcome.error;
    // In a take-out run the import counts stay unfilled, so this case comes before they are read.
    if (outcome.takenOut) {
        return QStringLiteral("%1: %2 receptions taken out")
            .arg(QDir::toNativeSeparators(outcome.path))
            .arg(outcome.takenOut->receptions);
    }
    const archive::ImportResult& result = outcome.result;
    QString text = QStringLiteral("%1: %2 satellite frames, %3 new")
                       .arg(QDir::toNativeSeparators(outcome.path))
                       .arg(result.satelliteFrames)
                       .arg(result.newFrames);
    // Set but empty differs from not set: the capture is in the archive already, under no call
    // sign.
    if (result.filedUnder) {
        text += result.filedUnder->empty() ? QStringLiteral(" (in the archive already, filed under no call sign)")
                                           : QStringLiteral(" (in the archive already, filed under the call sign %1)")
                                                 .arg(QString::fromStdString(*result.filedUnder));
    }
    // A stop part-way is told first, and the bytes left at the end are then not mentioned.
    if (result.cancelled)
        text += QStringLiteral(" (stopped part-way: importing it again goes on from there)");
    else if (result.unfinishedBytes > 0)
        text += QStringLiteral(" (%1 at the end form no complete record yet)")
                    .arg(CountText(result.unfinishedBytes, "byte", "bytes"));
    return text;
}

} // namespace

ImportDialog::ImportDialog(const QString& archive, const QString& station, const QStringList& paths, QWidget* parent)
    : RunDialog(QStringLiteral("importDialog"), QStringLiteral("Import captures"), parent)
    , m_paths(paths)
    , m_archive(archive)
    , m_station(station)
    , m_import(new CaptureImport(archive, station, paths, this))
    , m_files(new QListWidget(this))
{
    m_target->setText(QStringLiteral("Into %1, %2")
                          .arg(RunArchiveName(archive),
                              station.isEmpty() ? QStringLiteral("without a call sign")
                                                : QStringLiteral("received by %1").arg(station)));
    m_progress->setRange(0, kProgressSteps);
    m_files->setObjectName(QStringLiteral("files"));
    m_files->setMinimumSize(520, 120);
    layOut(m_files);
    m_current->setObjectName(QStringLiteral("currentFile"));
    connectImport();
}

// Kept apart from the constructor because takeOut() replaces m_import, and the new object needs
// the same connections.
void ImportDialog::connectImport()
{
    connect(m_import, &CaptureImport::progress, this, &ImportDialog::showProgress);
    connect(m_import, &CaptureImport::fileImported, this, &ImportDialog::fileImported);
    connect(m_import, &CaptureImport::finished, this, &ImportDialog::importFinished);
}

void ImportDialog::startRun()
{
    // Until the first file begins: a server may take its time to answer.
    begin(QStringLiteral("Opening the archive…"));
    m_import->start();
}

void ImportDialog::cancelRun()
{
    // The first cancel only asks the import to stop and leaves the dialog open for importFinished.
    // A second one, or a cancel while closing, does not wait for that: it announces what has
    // changed so far and closes.
    m_import->cancel();
    if (m_stopping || closing()) {
        // What went in before is shown by whoever reads the archive next.
        if (m_imported > 0)
            emit archiveChanged();
        closeNow();
        return;
    }
    m_stopping = true;
    m_current->setText(QStringLiteral("Stopping after the batch under way…"));
}

void ImportDialog::showProgress(std::uint64_t doneBytes, std::uint64_t totalBytes, int file)
{
    // 250 of 400 bytes give 0.625, so the bar stands at 625. A total of zero counts as complete,
    // which avoids dividing by zero, and the cap holds the bar at its end if files grew after
    // their sizes were summed.
    const double share = totalBytes == 0 ? 1.0 : static_cast<double>(doneBytes) / static_cast<double>(totalBytes);
    m_progress->setValue(static_cast<int>(std::min(1.0, share) * kProgressSteps));
    // Once stopping, late progress must not overwrite the stopping message.
    if (!m_stopping) {
        m_current->setText((m_takingOut ? QStringLiteral("Taking out %1 (%2 of %3)") : QStringLiteral("Importing %1 (%2 of %3)"))
                               .arg(QFileInfo(m_paths[file]).fileName())
                               .arg(file + 1)
                               .arg(m_paths.size()));
    }
}

void ImportDialog::fileImported(const CaptureImportOutcome& outcome)
{
    auto* line = new QListWidgetItem(OutcomeText(outcome), m_files);
    // Whole, where the list is narrower than a line.
    line->setToolTip(line->text());
    if (!outcome.error.isEmpty()) {
        line->setForeground(QColor(176, 0, 0));
        ++m_failed;
        return;
    }
    // Counts each file without an error, including one that was stopped part-way.
    ++m_imported;
    if (outcome.takenOut)
        m_receptionsTakenOut += outcome.takenOut->receptions;
    m_frames += outcome.result.satelliteFrames;
    m_newFrames += outcome.result.newFrames;
    m_files->scrollToBottom();
}

void ImportDialog::importFinished(const QString& archiveError, bool cancelled)
{
    // A run that was cancelled or failed leaves the bar where it stood; a complete one fills it
    // whatever the last progress said.
    m_progress->setValue(cancelled || !archiveError.isEmpty() ? m_progress->value() : kProgressSteps);
    QString text = m_takingOut ? QStringLiteral("%1 taken out: %2.")
                                     .arg(CountText(static_cast<std::uint64_t>(m_imported), "file", "files"),
                                         CountText(m_receptionsTakenOut, "reception", "receptions"))
                               : QStringLiteral("%1 imported: %2, %3 new.")
                                     .arg(CountText(static_cast<std::uint64_t>(m_imported), "file", "files"),
                                         CountText(m_frames, "satellite frame", "satellite frames"))
                                     .arg(m_newFrames);
    if (m_failed > 0)
        text += QStringLiteral(" %1 could not be read.")
                    .arg(CountText(static_cast<std::uint64_t>(m_failed), "file", "files"));
    // Files that gave no outcome at all: of 5 files with 2 imported and 1 unreadable, 2 are left,
    // and the summary says so only if the run was cut short.
    const int left = static_cast<int>(m_paths.size()) - m_imported - m_failed;
    if (!archiveError.isEmpty())
        text = archiveError + QLatin1Char('\n') + text;
    if (left > 0 && (cancelled || !archiveError.isEmpty()))
        text += QStringLiteral(" %1 not %2.")
                    .arg(CountText(static_cast<std::uint64_t>(left), "file was", "files were"),
                        m_takingOut ? QStringLiteral("taken out") : QStringLiteral("imported"));
    end(cancelled ? QStringLiteral("Cancelled.") : QStringLiteral("Done."), text);
    // What was imported, under a wrong call sign say, can be taken out again from here.
    if (!m_takingOut && archiveError.isEmpty()) {
        // Offered after a cancelled import too, since some batches may be in. A take-out run does
        // not offer it again.
        m_takeOut = m_buttons->addButton(QStringLiteral("Take out of the archive…"), QDialogButtonBox::ActionRole);
        m_takeOut->setObjectName(QStringLiteral("takeOut"));
        connect(m_takeOut, &QPushButton::clicked, this, &ImportDialog::askTakeOut);
    }
    // A take-out that found no receptions changed nothing, so nobody needs to read the archive
    // again.
    if (m_imported > 0 && (!m_takingOut || m_receptionsTakenOut > 0))
        emit archiveChanged();
}

void ImportDialog::askTakeOut()
{
    // open() returns at once, so the answer arrives through buttonClicked; any button other than
    // the added one leaves the archive as it is. The box deletes itself when closed.
    auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Take out of the archive"),
        QStringLiteral("Take the receptions that %1 added out of %2, whatever call sign they were filed under?\n"
                       "Importing again files them anew; what was shared is not shared again.")
            .arg(m_paths.size() == 1 ? QFileInfo(m_paths.front()).fileName()
                                     : QStringLiteral("these %1 captures").arg(m_paths.size()),
                RunArchiveName(m_archive)),
        QMessageBox::Cancel, this);
    question->setObjectName(QStringLiteral("takeOutQuestion"));
    QPushButton* yes = question->addButton(QStringLiteral("Take out"), QMessageBox::AcceptRole);
    yes->setObjectName(QStringLiteral("takeOutYes"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &QMessageBox::buttonClicked, this, [this, yes](QAbstractButton* clicked) {
        if (clicked == yes)
            takeOut();
    });
    question->open();
}

void ImportDialog::takeOut()
{
    // removeButton() takes the button out of the box without deleting it, hence the deleteLater().
    m_buttons->removeButton(m_takeOut);
    m_takeOut->deleteLater();
    m_takeOut = nullptr;
    m_import->deleteLater();
    // A CaptureImport starts its thread only once, so the second run needs a new object. takeOut
    // must be set before startRun(), because start() copies it for the thread.
    m_import = new CaptureImport(m_archive, m_station, m_paths, this);
    m_import->takeOut = true;
    connectImport();
    m_takingOut = true;
    m_stopping = false;
    m_target->setText(QStringLiteral("Out of %1").arg(RunArchiveName(m_archive)));
    // The summary and the count of files left are worked out from these, so the import's numbers
    // must not carry over.
    m_imported = 0;
    m_failed = 0;
    m_files->clear();
    m_summary->clear();
    m_progress->setValue(0);
    startRun();
}

} // namespace orvex::ui
