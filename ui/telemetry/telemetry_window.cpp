#include "ui/telemetry/telemetry_window.h"

#include "decode/errors.h"
#include "ui/dialog_seams.h"
#include "ui/telemetry/telemetry_export.h"
#include "ui/telemetry/telemetry_model.h"
#include "ui/telemetry/telemetry_plot.h"
#include "ui/telemetry/telemetry_series.h"
#include "ui/telemetry/telemetry_settings.h"
#include "ui/telemetry/telemetry_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <string>

namespace orvex::ui {

namespace {

constexpr std::array kTabKinds{FrameKind::Trx, FrameKind::Obc, FrameKind::Message};
constexpr int kSeriesRole = Qt::UserRole;
// Column widths are measured on this many rows, not on a million.
constexpr int kRowsMeasured = 50;

QString FramesText(std::size_t count, const char* what)
{
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(what));
}

} // namespace

TelemetryWindow::TelemetryWindow(const TCaptureData& data, MessageBoxes& messages, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_data(data)
    , m_messages(messages)
    , m_saveDialog(new SaveDialog(this))
{
    setObjectName(QStringLiteral("TelemetryWindow"));
    setWindowTitle(QStringLiteral("Telemetry"));
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->addWidget(createTablePane());
    m_splitter->addWidget(createPlotPane());
    m_splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter);
    resize(1000, 760);
    restoreSettings();
}

TelemetryWindow::~TelemetryWindow()
{
    // The program can end with the window open, and then it is never closed.
    saveSettings();
}

QWidget* TelemetryWindow::createTablePane()
{
    auto* pane = new QWidget;
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    for (std::size_t i = 0; i < kTabKinds.size(); ++i) {
        m_models[i] = new TelemetryModel(kTabKinds[i], this);
        m_tabs->addTab(createTableView(m_models[i]), KindTitle(kTabKinds[i]));
    }
    auto* saveCsvButton = new QPushButton(QStringLiteral("Save as CSV…"));
    saveCsvButton->setObjectName(QStringLiteral("saveCsvButton"));
    connect(saveCsvButton, &QPushButton::clicked, this, &TelemetryWindow::saveCsv);
    m_counts = new QLabel;
    m_counts->setObjectName(QStringLiteral("frameCounts"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveCsvButton);
    buttons->addWidget(m_counts, 1);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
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
    connect(view, &QTableView::doubleClicked, this,
        [this, model](const QModelIndex& index) { emit frameActivated(model->frameAt(index.row())); });
    return view;
}

QWidget* TelemetryWindow::createPlotPane()
{
    auto* pane = new QWidget;
    m_seriesList = new QListWidget;
    m_seriesList->setObjectName(QStringLiteral("seriesList"));
    m_seriesList->setToolTip(QStringLiteral("The values to plot"));
    m_plot = new TelemetryPlot;
    m_plot->setMinimumHeight(220);
    connect(m_plot, &TelemetryPlot::frameActivated, this, &TelemetryWindow::frameActivated);
    auto* resetButton = new QPushButton(QStringLiteral("Reset view"));
    resetButton->setObjectName(QStringLiteral("resetViewButton"));
    resetButton->setToolTip(QStringLiteral("Show every point (the wheel zooms the time, dragging moves the view)"));
    connect(resetButton, &QPushButton::clicked, m_plot, &TelemetryPlot::resetView);
    auto* savePlotButton = new QPushButton(QStringLiteral("Save plot…"));
    savePlotButton->setObjectName(QStringLiteral("savePlotButton"));
    connect(savePlotButton, &QPushButton::clicked, this, &TelemetryWindow::savePlot);
    m_unplotted = new QLabel;
    m_unplotted->setObjectName(QStringLiteral("unplottedFrames"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(resetButton);
    buttons->addWidget(savePlotButton);
    buttons->addWidget(m_unplotted, 1);
    auto* plotColumn = new QVBoxLayout;
    plotColumn->addWidget(m_plot, 1);
    plotColumn->addLayout(buttons);
    auto* layout = new QHBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_seriesList);
    layout->addLayout(plotColumn, 1);
    fillSeriesList();
    connect(m_seriesList, &QListWidget::itemChanged, this, &TelemetryWindow::seriesChecked);
    return pane;
}

void TelemetryWindow::fillSeriesList()
{
    int widest = 0;
    for (const SeriesId& id : PlottableSeries()) {
        auto* item = new QListWidgetItem(id.title(), m_seriesList);
        item->setData(kSeriesRole, id.key());
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        widest = std::max(widest, m_seriesList->fontMetrics().horizontalAdvance(id.title()));
    }
    m_seriesList->setFixedWidth(widest + 56);
}

void TelemetryWindow::seriesChecked(QListWidgetItem* item)
{
    std::vector<SeriesId> chosen = m_plot->series();
    const std::optional<SeriesId> id = SeriesFromKey(item->data(kSeriesRole).toString());
    if (!id)
        return;
    std::erase(chosen, *id);
    if (item->checkState() == Qt::Checked)
        chosen.push_back(*id);
    m_plot->setSeries(chosen);
    showCounts();
    saveSettings();
}

void TelemetryWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_built)
        buildTable();
}

void TelemetryWindow::closeEvent(QCloseEvent* event)
{
    saveSettings();
    QWidget::closeEvent(event);
}

void TelemetryWindow::captureReplaced(const QString& path)
{
    m_capturePath = path;
    setWindowTitle(path.isEmpty() ? QStringLiteral("Telemetry")
                                  : QStringLiteral("Telemetry – %1").arg(QFileInfo(path).fileName()));
    forgetTable();
    if (isVisible())
        buildTable();
}

void TelemetryWindow::forgetTable()
{
    // The models read message texts from the capture by frame number: they must not see a
    // capture that no longer matches the table.
    for (TelemetryModel* model : m_models)
        model->setTable(nullptr, nullptr);
    m_plot->setTable(nullptr);
    m_table = TelemetryTable();
    m_built = false;
    showCounts();
}

void TelemetryWindow::buildTable()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_table = TelemetryTable(m_data);
    } catch (const CaptureError& error) {
        // An opened file no longer holds its frames as it did: the tables stay empty.
        m_table = TelemetryTable();
        QApplication::restoreOverrideCursor();
        m_messages.showError(this, QString::fromLocal8Bit(error.what()));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    m_built = true;
    for (TelemetryModel* model : m_models)
        model->setTable(&m_data, &m_table);
    for (int tab = 0; tab < m_tabs->count(); ++tab) {
        auto* view = static_cast<QTableView*>(m_tabs->widget(tab));
        view->resizeColumnsToContents();
        // Widths are measured on the first rows; the last frames have the longest numbers.
        const int frameWidth = view->fontMetrics().horizontalAdvance(QString::number(m_data.FrameCount)) + 16;
        view->setColumnWidth(0, std::max(view->columnWidth(0), frameWidth));
    }
    m_plot->setTable(&m_table);
    showCounts();
    QApplication::restoreOverrideCursor();
}

void TelemetryWindow::framesAdded()
{
    if (!m_built)
        return;
    m_table.Extend(m_data);
    for (TelemetryModel* model : m_models)
        model->rowsAppended();
    m_plot->appendRows();
    showCounts();
}

void TelemetryWindow::showCounts()
{
    const std::size_t trx = m_table.trx().frames.size();
    const std::size_t obc = m_table.obc().frames.size();
    const std::size_t messages = m_table.messages().frames.size();
    m_counts->setText(m_built
            ? QStringLiteral("%1 frames: %2, %3, %4")
                  .arg(m_table.frameCount())
                  .arg(FramesText(trx, "TRX"), FramesText(obc, "OBC"), FramesText(messages, "messages"))
            : QString());
    const std::size_t unplotted = m_plot->unplottedFrames();
    m_unplotted->setText(unplotted == 0 ? QString()
            : unplotted == 1            ? QStringLiteral("1 frame without a reception time is not plotted")
                             : QStringLiteral("%1 frames without a reception time are not plotted").arg(unplotted));
}

FrameKind TelemetryWindow::currentKind() const
{
    return kTabKinds[static_cast<std::size_t>(std::max(0, m_tabs->currentIndex()))];
}

QString TelemetryWindow::suggestedPath(const QString& ending) const
{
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
    if (!m_built)
        buildTable();
    std::string csv = CsvHeader(kind, false);
    try {
        AppendCsvRows(m_data, m_table, kind, nullptr, csv);
    } catch (const CaptureError& error) {
        // A message no longer reads back as it did: nothing is written.
        m_messages.showError(this, QString::fromLocal8Bit(error.what()));
        return;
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
