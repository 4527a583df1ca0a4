/*
 * Builds the common frame of the dialogs that show a run on the archive and keeps track of whether
 * a run is under way. A derived constructor fills the widgets, calls layOut() and may call
 * refuseStart(); start() then shows the refusal or hands over to startRun(), which reports back
 * through begin() and end(). Those two set m_running and m_ended, and reject() and closeEvent()
 * choose by m_running between cancelRun() and a plain close.
 */
#include "ui/station/run_dialog.h"

#include "archive/archive.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <utility>

namespace orvex::ui {

RunDialog::RunDialog(const QString& name, const QString& title, QWidget* parent)
    : QDialog(parent)
    , m_target(new QLabel(this))
    , m_current(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_summary(new QLabel(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Cancel, this))
{
    setObjectName(name);
    setWindowTitle(title);
}

void RunDialog::layOut(QWidget* list)
{
    m_hasList = list != nullptr;
    m_target->setObjectName(QStringLiteral("target"));
    m_target->setWordWrap(true);
    m_current->setObjectName(QStringLiteral("current"));
    m_progress->setObjectName(QStringLiteral("progress"));
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    m_buttons->setObjectName(QStringLiteral("buttons"));
    if (!m_hasList) {
        m_current->setWordWrap(true);
        m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_summary->setMinimumWidth(520);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_target);
    layout->addWidget(m_current);
    layout->addWidget(m_progress);
    if (m_hasList)
        layout->addWidget(list, 1);
    layout->addWidget(m_summary, m_hasList ? 0 : 1);
    layout->addWidget(m_buttons);
    // Cancel and Close both have the reject role, and the connection is to the box, so it outlasts
    // the button swaps in begin() and end().
    connect(m_buttons, &QDialogButtonBox::rejected, this, &RunDialog::reject);
}

// Only stores the texts; start() shows them. state must not be empty, as start() takes an empty
// one to mean that nothing was refused.
void RunDialog::refuseStart(const QString& state, const QStringList& missing)
{
    m_refusedState = state;
    m_refusedLines = missing.join(QLatin1Char('\n'));
}

void RunDialog::start()
{
    if (m_running || m_ended)
        return;
    if (!m_refusedState.isEmpty()) {
        endUnbegun(m_refusedState, m_refusedLines);
        return;
    }
    startRun();
}

QString RunDialog::summary() const
{
    // begin() leaves the label as it is, so after a second begin() it would still hold the earlier
    // run's lines.
    return m_running ? QString() : m_summary->text();
}

void RunDialog::begin(const QString& first)
{
    // Close is there only when an earlier run has ended. setStandardButtons() deletes the old
    // buttons, so a pointer to one must not be kept across begin() or end().
    if (m_buttons->button(QDialogButtonBox::Close) != nullptr) {
        m_buttons->setStandardButtons(QDialogButtonBox::Cancel);
        m_buttons->setObjectName(QStringLiteral("buttons"));
    }
    m_running = true;
    m_ended = false;
    m_current->setText(first);
}

void RunDialog::end(const QString& state, const QString& lines)
{
    m_running = false;
    m_ended = true;
    m_current->setText(state);
    m_summary->setText(lines);
    m_buttons->setStandardButtons(QDialogButtonBox::Close);
    m_buttons->setObjectName(QStringLiteral("buttons"));
    // A list scrolls; the summary's lines are shown whole.
    if (!m_hasList)
        adjustSize();
}

void RunDialog::endUnbegun(const QString& state, const QString& lines)
{
    m_progress->hide();
    end(state, lines);
}

void RunDialog::endUnopened(const QString& reason, const QString& nothingDone)
{
    endUnbegun(QStringLiteral("Stopped."), reason + QLatin1Char('\n') + nothingDone);
}

void RunDialog::reject()
{
    if (!m_running) {
        QDialog::reject();
        return;
    }
    cancelRun();
}

void RunDialog::closeNow()
{
    m_closedNow = true;
    // The base class is named because the override would call cancelRun() again while m_running is
    // set.
    QDialog::reject();
}

// Closing the window while the run goes on is Cancel; the window goes only when that closed the
// dialog, so that one that stays, shown or hidden, until its run ends is not deleted before.
void RunDialog::closeEvent(QCloseEvent* event)
{
    if (!m_running) {
        QDialog::closeEvent(event);
        return;
    }
    // Cleared first, because a closeNow() called for the Cancel button leaves it set.
    m_closedNow = false;
    m_closing = true;
    cancelRun();
    m_closing = false;
    event->setAccepted(std::exchange(m_closedNow, false));
}

QString RunArchiveName(const QString& archive)
{
    if (archive.isEmpty())
        return QStringLiteral("the default archive");
    return QDir::toNativeSeparators(QString::fromStdString(archive::MaskPassword(archive.toStdString())));
}

// Only 1 takes the singular: 0 gives "0 files".
QString CountText(std::uint64_t count, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

} // namespace orvex::ui
