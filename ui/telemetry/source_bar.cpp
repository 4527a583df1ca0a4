/*
 * Lets the user choose between the capture and the archive, and turns the days and the station box
 * into a FrameQuery. Changes go out as sourceChanged() or archiveQueryChanged(), which carry no
 * query; the receiver calls query() for it. Date edits wait for a timer first, while the other
 * controls signal at once. Methods that set controls from outside block those controls' signals
 * where a read would be unwanted or asked for twice.
 */
#include "ui/telemetry/source_bar.h"

#include "ui/elided_label.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeZone>
#include <QTimer>

namespace orvex::ui {

namespace {

// How long the dates must stay unchanged before the archive is read for them.
constexpr int kSettleMs = 600;

// Midnight in UTC, matching DateOf(), so that the dates shown and the range asked for mean the
// same days.
std::int64_t StartOfDay(const QDate& date)
{
    return date.startOfDay(QTimeZone::utc()).toMSecsSinceEpoch();
}

QDate DateOf(std::int64_t milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc()).date();
}

QDateEdit* DateEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

SourceBar::SourceBar(QWidget* parent)
    : QWidget(parent)
    , m_capture(new QRadioButton(QStringLiteral("This &capture"), this))
    , m_archive(new QRadioButton(QStringLiteral("Station &archive"), this))
    , m_ranged(new QCheckBox(QStringLiteral("Only &from"), this))
    , m_from(DateEdit(QStringLiteral("fromDate"), this))
    , m_toLabel(new QLabel(QStringLiteral("to"), this))
    , m_to(DateEdit(QStringLiteral("toDate"), this))
    , m_ownStation(new QCheckBox(QStringLiteral("Only my &station"), this))
    , m_reload(new QPushButton(QStringLiteral("&Reload"), this))
    , m_state(new ElidedLabel(this))
    , m_settle(new QTimer(this))
{
    setObjectName(QStringLiteral("sourceBar"));
    m_capture->setObjectName(QStringLiteral("sourceCapture"));
    m_archive->setObjectName(QStringLiteral("sourceArchive"));
    m_ranged->setObjectName(QStringLiteral("rangeChosen"));
    m_ranged->setToolTip(QStringLiteral("Only the frames received on these days (UTC); frames without a reception time "
                                        "are left out"));
    m_ownStation->setObjectName(QStringLiteral("ownStation"));
    m_reload->setObjectName(QStringLiteral("reloadArchive"));
    m_reload->setToolTip(QStringLiteral("Read the station archive again, with the frames added since"));
    m_state->setObjectName(QStringLiteral("archiveState"));
    // Comes before the connections below, so it emits no sourceChanged().
    m_capture->setChecked(true);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_capture);
    layout->addWidget(m_archive);
    layout->addSpacing(16);
    layout->addWidget(m_ranged);
    layout->addWidget(m_from);
    layout->addWidget(m_toLabel);
    layout->addWidget(m_to);
    layout->addWidget(m_ownStation);
    layout->addWidget(m_reload);
    layout->addWidget(m_state, 1);
    // The choices stay at the left while the archive's controls are hidden.
    layout->addStretch(0);

    // The two radio buttons exclude each other, so this one toggles on a change either way and one
    // connection is enough. The controls are updated before the signal goes out.
    connect(m_archive, &QRadioButton::toggled, this, [this] {
        updateState();
        emit sourceChanged(source());
    });
    connect(m_ranged, &QCheckBox::toggled, this, [this] {
        updateState();
        emit archiveQueryChanged();
    });
    // "From" is never after "to": the other date follows the one moved past it.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate& from) {
        // Moving "from" to the 10th while "to" is the 7th sets "to" to the 10th as well. That runs
        // the other handler, which finds the dates equal and stops there. Both call rangeEdited(),
        // which merely restarts the timer.
        if (from > m_to->date())
            m_to->setDate(from);
        rangeEdited();
    });
    connect(m_to, &QDateEdit::dateChanged, this, [this](const QDate& to) {
        if (to < m_from->date())
            m_from->setDate(to);
        rangeEdited();
    });
    connect(m_ownStation, &QCheckBox::toggled, this, &SourceBar::archiveQueryChanged);
    connect(m_settle, &QTimer::timeout, this, &SourceBar::archiveQueryChanged);
    connect(m_reload, &QPushButton::clicked, this, &SourceBar::archiveQueryChanged);
    setOwnStation(QString());
    // No toggle has been seen yet, so the archive's controls are first hidden here.
    updateState();
}

SourceBar::Source SourceBar::source() const
{
    return m_archive->isChecked() ? Source::Archive : Source::Capture;
}

// Works through the button's toggled signal: a real change emits sourceChanged(), and setting the
// present source again emits nothing.
void SourceBar::setSource(Source source)
{
    (source == Source::Archive ? m_archive : m_capture)->setChecked(true);
}

archive::FrameQuery SourceBar::query() const
{
    archive::FrameQuery query;
    if (m_ranged->isChecked()) {
        // From and to both on 1 March give 1 March 00:00 to 2 March 00:00. The later date is used
        // for the end because setRange() sets the dates without the handlers that keep them in
        // order; the range is thus at least one day.
        query.fromMs = StartOfDay(m_from->date());
        // The last day is included: the range ends at the start of the next.
        query.toMs = StartOfDay(std::max(m_from->date(), m_to->date()).addDays(1));
    }
    if (m_ownStation->isChecked() && !m_ownCallSign.isEmpty())
        query.station = m_ownCallSign.toStdString();
    return query;
}

void SourceBar::setOwnStation(const QString& callSign)
{
    m_ownCallSign = callSign;
    m_ownStation->setEnabled(!callSign.isEmpty());
    // Ticked without a call sign it would limit nothing while saying it does.
    if (callSign.isEmpty()) {
        // Blocked so that a change of the settings does not ask for a read by itself.
        const QSignalBlocker quiet(m_ownStation);
        m_ownStation->setChecked(false);
    }
    m_ownStation->setToolTip(callSign.isEmpty()
            ? QStringLiteral("No call sign is set: set the station's call sign in File > Station…")
            : QStringLiteral("Only the frames that %1 received").arg(callSign));
}

void SourceBar::setRange(const QDate& from, const QDate& to)
{
    {
        // Blocked so that the dates do not start the timer, which would ask for a second read
        // after the signal below.
        const QSignalBlocker quietFrom(m_from);
        const QSignalBlocker quietTo(m_to);
        m_from->setDate(from);
        m_to->setDate(to);
    }
    // One signal either way: ticking the box emits it through the toggled handler, but a box
    // already ticked would not toggle.
    if (m_ranged->isChecked())
        emit archiveQueryChanged();
    else
        m_ranged->setChecked(true);
}

void SourceBar::showArchiveState(const QString& text, bool error)
{
    m_state->setText(text);
    // The empty style sheet takes away the red of an earlier error.
    m_state->setStyleSheet(error ? QStringLiteral("color: #b00000") : QString());
}

void SourceBar::showSpan(std::int64_t firstMs, std::int64_t lastMs)
{
    // Days the user has chosen are not overwritten, and without a first time there is no span to
    // show.
    if (m_ranged->isChecked() || firstMs == archive::kNoTime)
        return;
    const QSignalBlocker quietFrom(m_from);
    const QSignalBlocker quietTo(m_to);
    m_from->setDate(DateOf(firstMs));
    m_to->setDate(DateOf(lastMs));
}

void SourceBar::updateState()
{
    const bool archive = source() == Source::Archive;
    for (QWidget* control :
        std::initializer_list<QWidget*>{m_ranged, m_from, m_toLabel, m_to, m_ownStation, m_reload, m_state})
        control->setVisible(archive);
    // The dates follow the tick alone; which source is chosen decides only whether they are
    // visible.
    m_from->setEnabled(m_ranged->isChecked());
    m_to->setEnabled(m_ranged->isChecked());
}

void SourceBar::rangeEdited()
{
    // Starting a running timer begins its wait again: edits at 0, 200 and 400 ms give one signal
    // at about 1000 ms. Unticked, the dates do not enter the query, so nothing is asked for.
    if (m_ranged->isChecked())
        m_settle->start();
}

} // namespace orvex::ui
