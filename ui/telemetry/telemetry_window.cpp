/*
 * Builds the Telemetry window's widgets and keeps the tabs, the plot and the count labels in step
 * with the source, capture or archive, that the source bar has chosen. The code asks source() for
 * what to display, and loading leads to showContents(), which hands the current table to the
 * models and the plot and then renews widths and counts. The capture's table is ready when
 * buildTable() returns, while the archive arrives later through the loader's signals. Frames
 * gained by the capture take a shorter path, framesAdded(), which appends instead of starting
 * over. The chosen series are held by the plot, and the settings are saved from there.
 */
#include "ui/telemetry/telemetry_window.h"

#include "decode/errors.h"
#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"
#include "ui/screen_fit.h"
#include "ui/telemetry/source_bar.h"
#include "ui/telemetry/telemetry_model.h"
#include "ui/telemetry/telemetry_plot.h"
#include "ui/telemetry/telemetry_series.h"
#include "ui/telemetry/telemetry_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <string>

namespace orvex::ui {

namespace {

// A kind's position here is its tab index and its index in m_models, and currentKind() maps a tab
// back through it. m_models has three places, so another kind needs a larger array there too.
constexpr std::array kTabKinds{FrameKind::Trx, FrameKind::Obc, FrameKind::Message};
// Column widths are measured on this many rows, not on a million.
constexpr int kRowsMeasured = 50;

// The count comes first: 12 and "OBC" give "12 OBC".
QString FramesText(std::size_t count, const char* what)
{
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(what));
}

// Hands the same pointer back with its own type, so a widget can be created, named and stored in
// one expression.
template <class Widget> Widget* Named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// The buttons below a pane, then a label that takes the rest of the row.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons, QLabel* label)
{
    // The row and its buttons have no parent yet; they get one when the caller adds the row to a
    // pane's layout.
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons)
        row->addWidget(button);
    row->addWidget(label, 1);
    return row;
}

} // namespace

TelemetryWindow::TelemetryWindow(const CaptureData& data, MessageBoxes& messages, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_messages(messages)
    , m_saveDialog(new SaveDialog(this))
    , m_capture(data)
{
    setObjectName(QStringLiteral("TelemetryWindow"));
    setWindowTitle(QStringLiteral("Telemetry"));
    m_sourceBar = new SourceBar(this);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->addWidget(createTablePane());
    m_splitter->addWidget(createPlotPane());
    m_splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sourceBar);
    layout->addWidget(m_splitter, 1);
    resize(1000, 760);
    // Reads and sets the splitter, the series list and the plot, so both panes must exist by now.
    // It also follows resize(), whose size stays when no geometry was stored.
    restoreSettings();
    connect(m_sourceBar, &SourceBar::sourceChanged, this, &TelemetryWindow::sourceChanged);
    connect(m_sourceBar, &SourceBar::archiveQueryChanged, this, &TelemetryWindow::readArchive);
    connect(&m_archive.loader(), &ArchiveLoader::loaded, this, &TelemetryWindow::archiveLoaded);
    connect(&m_archive.loader(), &ArchiveLoader::failed, this, &TelemetryWindow::archiveFailed);
}

// The splitter and the plot are children of the window, deleted only after this body has run, so
// saveSettings() can still read them.
TelemetryWindow::~TelemetryWindow()
{
    // The program can end with the window open, and then it is never closed.
    saveSettings();
}

QWidget* TelemetryWindow::createTablePane()
{
    auto* pane = new QWidget;
    m_tabs = Named(new QTabWidget, QStringLiteral("tabs"));
    for (std::size_t i = 0; i < kTabKinds.size(); ++i) {
        // The window owns the models, because setModel() does not make a view the owner of its
        // model.
        m_models[i] = new TelemetryModel(kTabKinds[i], this);
        m_tabs->addTab(createTableView(m_models[i]), KindTitle(kTabKinds[i]));
    }
    auto* saveCsvButton = Named(new QPushButton(QStringLiteral("Save as CSV…")), QStringLiteral("saveCsvButton"));
    connect(saveCsvButton, &QPushButton::clicked, this, &TelemetryWindow::saveCsv);
    m_counts = Named(new QLabel, QStringLiteral("frameCounts"));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    layout->addLayout(ButtonRow({saveCsvButton}, m_counts));
    return pane;
}

QTableView* TelemetryWindow::createTableView(TelemetryModel* model)
{
    auto* view = new QTableView;
    view->setObjectName(QStringLiteral("%1Table").arg(QString::fromLatin1(FrameKindName(model->kind()).data())));
    view->setModel(model);
    // Fixed row heights: the view never measures a million rows.
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setResizeContentsPrecision(kRowsMeasured);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->setAlternatingRowColors(true);
    // A tab lists the frames of one kind, so a row number is not a frame number; the model
    // translates it before frameChosen() gets it.
    connect(view, &QTableView::doubleClicked, this,
        [this, model](const QModelIndex& index) { frameChosen(model->frameAt(index.row())); });
    return view;
}

QWidget* TelemetryWindow::createPlotPane()
{
    auto* pane = new QWidget;
    m_seriesList = Named(new QListWidget, QStringLiteral("seriesList"));
    m_seriesList->setToolTip(QStringLiteral("The values to plot"));
    m_plot = new TelemetryPlot;
    m_plot->setMinimumHeight(220);
    connect(m_plot, &TelemetryPlot::frameActivated, this, &TelemetryWindow::frameChosen);
    auto* resetButton = Named(new QPushButton(QStringLiteral("Reset view")), QStringLiteral("resetViewButton"));
    resetButton->setToolTip(QStringLiteral("Show every point (the wheel zooms the time, dragging moves the view, "
                                           "dragging with the right button zooms to a stretch of time)"));
    connect(resetButton, &QPushButton::clicked, m_plot, &TelemetryPlot::resetView);
    auto* savePlotButton = Named(new QPushButton(QStringLiteral("Save plot…")), QStringLiteral("savePlotButton"));
    connect(savePlotButton, &QPushButton::clicked, this, &TelemetryWindow::savePlot);
    m_unplotted = Named(new QLabel, QStringLiteral("unplottedFrames"));
    auto* plotColumn = new QVBoxLayout;
    plotColumn->addWidget(m_plot, 1);
    plotColumn->addLayout(ButtonRow({resetButton, savePlotButton}, m_unplotted));
    auto* layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_seriesList);
    layout->addLayout(plotColumn, 1);
    fillSeriesList();
    // Connected only once the list is filled: setting an item's data or check state emits
    // itemChanged, and seriesChecked() would then overwrite the stored settings before
    // restoreSettings() has read them.
    connect(m_seriesList, &QListWidget::itemChanged, this, &TelemetryWindow::seriesChecked);
    return pane;
}

void TelemetryWindow::fillSeriesList()
{
    int widest = 0;
    for (const SeriesId& id : PlottableSeries()) {
        auto* item = new QListWidgetItem(id.title(), m_seriesList);
        // The key, not the title, ties an item to its series: seriesChecked() and
        // restoreSettings() both look it up under this role.
        item->setData(kSeriesRole, id.key());
        // Without the selectable flag an item can be ticked but not highlighted.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        widest = std::max(widest, m_seriesList->fontMetrics().horizontalAdvance(id.title()));
    }
    // The list keeps the width of its longest title plus a fixed margin, so any further width of
    // the pane goes to the plot.
    m_seriesList->setFixedWidth(widest + 56);
}

void TelemetryWindow::seriesChecked(QListWidgetItem* item)
{
    std::vector<SeriesId> chosen = m_plot->series();
    const std::optional<SeriesId> id = SeriesFromKey(item->data(kSeriesRole).toString());
    if (!id)
        return;
    // Erasing before adding keeps a series from being listed twice, even when itemChanged comes
    // without a new check state. A newly ticked series goes to the end: with A, B, C chosen,
    // unticking B leaves A, C, and ticking it again gives A, C, B.
    std::erase(chosen, *id);
    if (item->checkState() == Qt::Checked)
        chosen.push_back(*id);
    m_plot->setSeries(chosen);
    showCounts();
    saveSettings();
}

// A hidden window is left alone here, since showEvent() fits it when it appears.
bool TelemetryWindow::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The archive's controls, shown or hidden, change what the layout needs.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        FitOnScreen(*this);
    return handled;
}

void TelemetryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Its remembered size may come from a larger screen. Once framed, the frame counts too.
    FitOnScreen(*this);
    // A timer of zero runs once control is back in the event loop, after this show event has been
    // handled. Passing this as its context drops the call if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { FitOnScreen(*this); });
    // The capture's table is built only now; a read that closing the window stopped begins again.
    if (source().table() == nullptr && !source().isLoading())
        loadSource();
}

void TelemetryWindow::closeEvent(QCloseEvent* event)
{
    saveSettings();
    if (m_archive.isLoading()) {
        // Cancelling comes before showCounts(), which would otherwise still find isLoading() true
        // and leave the reading text in place.
        m_archive.cancel();
        m_sourceBar->showArchiveState(QString());
        showCounts();
    }
    QWidget::closeEvent(event);
}

void TelemetryWindow::captureReplaced(const QString& path)
{
    // The capture is told even while the archive is on display, so that switching back does not
    // bring up the old one.
    m_capture.replaced(path);
    updateTitle();
    // The archive on display stays. The models read message texts from the capture by frame
    // number: they must not see a capture that no longer matches the table.
    if (showsArchive())
        return;
    // While the window is hidden the views are only refreshed; the next showEvent() finds no table
    // and builds it.
    if (isVisible())
        buildTable();
    else
        showContents();
}

// The choice is looked up in the source bar on each call and not stored here, so a reference
// obtained before a change of source must not be used after it.
const TelemetrySource& TelemetryWindow::source() const
{
    if (showsArchive())
        return m_archive;
    return m_capture;
}

bool TelemetryWindow::showsArchive() const
{
    return m_sourceBar->source() == SourceBar::Source::Archive;
}

// The branches finish differently: buildTable() returns with the contents shown, whereas
// readArchive() only starts a read, whose result comes through archiveLoaded() or archiveFailed().
void TelemetryWindow::loadSource()
{
    if (showsArchive())
        readArchive();
    else
        buildTable();
}

void TelemetryWindow::buildTable()
{
    // Override cursors form a stack, so each one set must be restored exactly once on the way out.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_capture.build();
    } catch (const CaptureError& error) {
        // An opened file no longer holds its frames as it did: the tables stay empty, and show
        // so while the message is up.
        showContents();
        // Taken off so that the message box does not appear under a wait cursor.
        QApplication::restoreOverrideCursor();
        m_messages.showError(this, QString::fromLocal8Bit(error.what()));
        // Set again to give the restore at the end of the method its counterpart.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    showContents();
    QApplication::restoreOverrideCursor();
}

// Puts the source's table in the tabs and the plot.
void TelemetryWindow::showContents()
{
    // Models, plot, widths and counts are renewed together, so they do not show different sources.
    // A null table is passed on to the plot like any other.
    for (TelemetryModel* model : m_models)
        source().showIn(*model);
    m_plot->setFrameDescription(source().frameDescription());
    m_plot->setTable(source().table());
    sizeColumns();
    // Comes after setTable(), because the unplotted frames it reports are asked of the plot.
    showCounts();
}

void TelemetryWindow::sizeColumns()
{
    const std::size_t frames = source().lastFrameNumber();
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        // The cast relies on createTablePane() putting a bare QTableView in each tab; a wrapper
        // widget there would break it.
        auto* view = static_cast<QTableView*>(m_tabs->widget(tab));
        view->resizeColumnsToContents();
        // Widths are measured on the first rows; the last frames have the longest numbers.
        const int frameWidth = view->fontMetrics().horizontalAdvance(QString::number(frames)) + 16;
        // Column 0 holds the frame number. With 1200000 frames the measured rows may show only
        // short numbers while the last need seven digits, so the wider of the two widths wins.
        view->setColumnWidth(0, std::max(view->columnWidth(0), frameWidth));
    }
}

void TelemetryWindow::framesAdded()
{
    // Only the capture on display has a table.
    if (!m_capture.isBuilt())
        return;
    // The table must grow first: the models and the plot are then only told that there are more
    // rows. Neither is given the table anew and the columns are not measured again, which leaves
    // the view where it is.
    m_capture.extend();
    for (TelemetryModel* model : m_models)
        model->rowsAppended();
    m_plot->appendRows();
    showCounts();
}

void TelemetryWindow::showCounts()
{
    m_plot->setEmptyText(source().emptyPlotText());
    const TelemetryTable* table = source().table();
    if (table == nullptr) {
        m_counts->setText(source().isLoading() ? QStringLiteral("Reading the station archive…") : QString());
    } else {
        // The first arg() fills %1 and the one with three strings fills %2 to %4, giving for
        // example "12 frames: 5 TRX, 6 OBC, 1 messages".
        m_counts->setText(
            QStringLiteral("%1 frames: %2, %3, %4")
                .arg(table->frameCount())
                .arg(FramesText(table->trx().frames.size(), "TRX"), FramesText(table->obc().frames.size(), "OBC"),
                    FramesText(table->messages().frames.size(), "messages")));
    }
    const std::size_t unplotted = m_plot->unplottedFrames();
    m_unplotted->setText(unplotted == 0 ? QString()
            : unplotted == 1            ? QStringLiteral("1 frame without a reception time is not plotted")
                             : QStringLiteral("%1 frames without a reception time are not plotted").arg(unplotted));
}

void TelemetryWindow::updateTitle()
{
    setWindowTitle(source().windowTitle());
}

FrameKind TelemetryWindow::currentKind() const
{
    // currentIndex() is -1 when no tab is current; without the lower bound the cast to an unsigned
    // type would turn that into a huge index.
    return kTabKinds[static_cast<std::size_t>(std::max(0, m_tabs->currentIndex()))];
}

// Double-clicked table rows and points activated in the plot both end here, with a 1-based frame
// number.
void TelemetryWindow::frameChosen(std::size_t frame)
{
    // The capture is on display in the main window; an archived frame need not be in a capture.
    if (showsArchive())
        showArchivedFrame(frame);
    else
        emit frameActivated(frame);
}

} // namespace orvex::ui
