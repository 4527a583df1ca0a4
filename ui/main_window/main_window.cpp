#include "ui/main_window/main_window.h"

#include "decode/capture_reader.h"
#include "decode/hex_export.h"
#include "decode/unescape.h"
#include "station/station_settings.h"
#include "ui/file_dialogs.h"
#include "ui/message_boxes.h"
#include "ui/live/connect_dialog.h"
#include "ui/live/live_controller.h"
#include "ui/live/live_settings.h"
#include "ui/main_window/jpeg_image.h"
#include "ui/main_window/loading_progress.h"
#include "ui/main_window/reception_time_room.h"
#include "ui/main_window/slot_text.h"
#include "ui/station/import_dialog.h"
#include "ui/station/pull_dialog.h"
#include "ui/station/share_dialog.h"
#include "ui/station/station_dialog.h"
#include "ui/telemetry/telemetry_window.h"
#include "ui/window_font.h"
#include "ui_main_window.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLayout>
#include <QMimeData>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

namespace orvex::ui {

namespace {

// The caption is two blanks (set here: a form file keeps no caption of blanks only).
const QString kCaption = QStringLiteral("  ");

QString TruncatedCaptureText(const QString& path, std::uint64_t ignoredBytes)
{
    return QStringLiteral("The capture file '%1' ends inside a record (its logger may still be writing it): "
                          "the last %2 %3 ignored.")
        .arg(path)
        .arg(ignoredBytes)
        .arg(ignoredBytes == 1 ? QStringLiteral("byte was") : QStringLiteral("bytes were"));
}

// Returns the one local file a drag carries, or nothing.
std::optional<QString> DraggedFile(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().constFirst().isLocalFile())
        return std::nullopt;
    return mime->urls().constFirst().toLocalFile();
}

void BringForward(QWidget* window)
{
    if (window == nullptr)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<::Ui::MainWindow>())
    , m_openDialog(new OpenDialog(this))
    , m_messages(new MessageBoxes(this))
    , m_connectPrompt(new ConnectPrompt(this))
    , m_archiveFileDialog(new ArchiveFileDialog(this))
    , m_captureFilesDialog(new CaptureFilesDialog(this))
{
    m_ui->setupUi(this);
    m_live = new LiveController(m_data, m_state, statusBar(), this);
    setUpControls();
    connectHandlers();
    showState();
}

MainWindow::~MainWindow()
{
    // The session stops and flushes its log while the capture it grows is still there; the
    // Telemetry window goes before the capture it reads.
    delete m_live;
    delete m_telemetry;
}

void MainWindow::setUpControls()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(kCaption);
    setFont(WindowFont());
    setWindowIcon(QIcon(kApplicationIconPath));
    setAcceptDrops(true);
    // The client area has a fixed size, which showState() sets (FitReceptionTime).
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_ui->Image1->setPixmap(QPixmap::fromImage(SatellitePhotograph()));
    m_ui->Edit1->installEventFilter(this);

    QFont labelFont = WindowFont();
    labelFont.setBold(true);
    // The form names its slot labels Label1, Label2, ... in the order all() gives the slots.
    const auto displaySlots = std::as_const(m_state.displaySlots).all();
    for (std::size_t i = 0; i < displaySlots.size(); ++i) {
        auto* slotLabel = centralWidget()->findChild<QLabel*>(QStringLiteral("Label%1").arg(i + 1));
        Q_ASSERT(slotLabel != nullptr);
        m_labels[i] = {displaySlots[i], slotLabel};
        // Payloads are shown as received, never read as markup.
        slotLabel->setTextFormat(Qt::PlainText);
        slotLabel->setFont(labelFont);
        // Labels drawn over the photograph keep their own button-face background.
        slotLabel->setAutoFillBackground(true);
    }
    const DisplaySlots& shown = m_state.displaySlots;
    QPalette heading = labelOf(shown.payloadHeading)->palette();
    heading.setColor(QPalette::WindowText, Qt::red);
    labelOf(shown.payloadHeading)->setPalette(heading);
    // The running count shows over the photograph while a capture is read.
    labelOf(shown.frameCount)->stackUnder(labelOf(shown.captureHeader));
}

void MainWindow::connectHandlers()
{
    connect(m_ui->OpenKSSfile1, &QAction::triggered, this, &MainWindow::openCapture);
    connect(m_ui->Writehexfile1, &QAction::triggered, this, &MainWindow::writeHexFile);
    connect(m_ui->Exit1, &QAction::triggered, this, &MainWindow::exitProgram);
    connect(m_ui->help, &QAction::triggered, this, &MainWindow::showHelp);
    connect(m_ui->About1, &QAction::triggered, this, &MainWindow::showAbout);
    connect(m_ui->Telemetry1, &QAction::triggered, this, &MainWindow::showTelemetry);
    connect(m_ui->UpDown1, &FrameSelector::moved, this, &MainWindow::frameSelectorMoved);
    connect(m_ui->Connecttomodem1, &QAction::triggered, this, &MainWindow::connectToModem);
    connect(m_ui->Followcapture1, &QAction::triggered, this, &MainWindow::followCapture);
    connect(m_ui->Stoplive1, &QAction::triggered, this, &MainWindow::stopLive);
    connect(m_ui->Station1, &QAction::triggered, this, &MainWindow::editStation);
    connect(m_ui->Importcaptures1, &QAction::triggered, this, &MainWindow::importCaptures);
    connect(m_ui->Sharenow1, &QAction::triggered, this, &MainWindow::shareNow);
    connect(m_ui->Getframes1, &QAction::triggered, this, &MainWindow::getFrames);
    connect(m_live, &LiveController::displayChanged, this, &MainWindow::showState);
    connect(m_live, &LiveController::activeChanged, m_ui->Stoplive1, &QAction::setEnabled);
    connect(m_live, &LiveController::captureReplaced, this, &MainWindow::captureReplaced);
    connect(m_live, &LiveController::framesAdded, this, &MainWindow::framesAdded);
    // Opened files and live sources alike: the Telemetry window titles its capture with this.
    connect(this, &MainWindow::captureReplaced, this, [this](const QString& shownPath) { m_capturePath = shownPath; });
}

void MainWindow::setCompanionWindows(QWidget* about, QWidget* help)
{
    m_about = about;
    m_help = help;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownBefore || event->spontaneous())
        return;
    m_shownBefore = true;
    if (const QScreen* display = screen())
        move(display->availableGeometry().center() - rect().center());
    hideFrameSlots();
    m_data.startFolder = QFile::encodeName(QDir::currentPath()).toStdString();
}

void MainWindow::hideFrameSlots()
{
    ShowIdle(m_state);
    showState();
}

void MainWindow::openCapture()
{
    if (m_loading)
        return;
    const MainWindowState before = m_state;
    // A live capture keeps growing on display under the dialog, and stays when it is cancelled.
    if (!m_live->isActive())
        hideFrameSlots();
    if (const std::optional<QString> chosen = m_openDialog->execute(this))
        loadCapture(*chosen, before);
}

void MainWindow::openCaptureFile(const QString& path)
{
    if (!m_loading)
        loadCapture(path, m_state);
}

// Reads into a fresh capture and takes it only when the read succeeded, so that a file that
// cannot be read leaves the previous capture on display, as it was.
void MainWindow::loadCapture(const QString& path, MainWindowState before)
{
    // The opened file replaces the live capture; one that cannot be read leaves it on display.
    if (m_live->isActive()) {
        m_live->stop();
        before = m_state;
    }
    CaptureData fresh;
    fresh.startFolder = m_data.startFolder;
    ReadResult result;
    const QString failure = readCapture(path, fresh, result);
    if (!failure.isEmpty()) {
        m_state = before;
        showState();
        m_messages->showError(this, failure);
        return;
    }
    m_data = std::move(fresh);
    m_live->forget();
    if (result.outcome == ReadOutcome::EmptyFile)
        ShowInvalidFile(m_state, path);
    else if (m_data.frameCount == 0)
        ShowNotFromSatellite(m_state);
    else
        ShowFirstFrame(m_state, m_data);
    showState();
    emit captureReplaced(path);
    if (result.ignoredTailBytes > 0)
        m_messages->showWarning(this, TruncatedCaptureText(path, result.ignoredTailBytes));
}

QString MainWindow::readCapture(const QString& path, CaptureData& fresh, ReadResult& result)
{
    // Busy from the first repaint on: a drop or a start-up argument waiting in the event queue
    // must not start a second load inside this one.
    const LoadingGuard loading(m_loading);
    ShowLoading(m_state, path);
    showState();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    RepaintThrottle throttle(m_progressInterval);
    ReadCallbacks callbacks;
    callbacks.progress = [this, &throttle](std::size_t frameCount) {
        if (throttle.due())
            showRunningCount(frameCount);
    };
    try {
        result = ReadCaptureFile(QFile::encodeName(path).toStdString(), fresh, callbacks);
        UnescapeFrames(fresh);
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
    return {};
}

void MainWindow::showRunningCount(std::size_t frameCount)
{
    ShowRunningCount(m_state, frameCount);
    const SlotLabel& count = slotLabelOf(m_state.displaySlots.frameCount);
    showSlot(count);
    count.label->repaint();
    // Lets the window repaint itself when uncovered; clicks and keys wait until the end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::frameSelectorMoved(std::int32_t position)
{
    ShowFrame(m_state, m_data, position);
    showState();
}

void MainWindow::writeHexFile()
{
    try {
        m_state.pathText = QFile::decodeName(QByteArray::fromStdString(ExportHexFile(m_data)));
    } catch (const std::exception& error) {
        m_messages->showError(this, QString::fromLocal8Bit(error.what()));
        return;
    }
    showState();
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::showHelp()
{
    BringForward(m_help);
}

void MainWindow::showAbout()
{
    BringForward(m_about);
}

void MainWindow::connectToModem()
{
    if (m_loading)
        return;
    const std::optional<ConnectSettings> chosen = m_connectPrompt->execute(this, LoadConnectSettings());
    if (!chosen)
        return;
    StoreConnectSettings(*chosen);
    if (const QString failure = m_live->connectToModem(*chosen); !failure.isEmpty())
        m_messages->showError(this, failure);
}

void MainWindow::followCapture()
{
    if (m_loading)
        return;
    const std::optional<QString> chosen = m_openDialog->execute(this);
    if (!chosen)
        return;
    if (const QString failure = m_live->followCapture(*chosen); !failure.isEmpty())
        m_messages->showError(this, failure);
}

void MainWindow::stopLive()
{
    m_live->stop();
}

void MainWindow::showTelemetry()
{
    if (m_telemetry == nullptr) {
        m_telemetry = new TelemetryWindow(m_data, *m_messages, this);
        m_telemetry->captureReplaced(m_capturePath);
        connect(m_telemetry, &TelemetryWindow::frameActivated, this, &MainWindow::selectFrame);
        // It follows every load and, while a live source runs, every frame that arrives.
        connect(this, &MainWindow::captureReplaced, m_telemetry, &TelemetryWindow::captureReplaced);
        connect(this, &MainWindow::framesAdded, m_telemetry, &TelemetryWindow::framesAdded);
        connect(this, &MainWindow::archiveChanged, m_telemetry, &TelemetryWindow::archiveChanged);
    }
    BringForward(m_telemetry);
}

// The dialogs are window-modal but do not block: the window goes on drawing and receiving.
void MainWindow::editStation()
{
    auto* dialog = new StationDialog(station::LoadStationSettings(), *m_archiveFileDialog, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Its "Share now…" stores what is typed, closes it, then shares as the menu entry does.
    connect(dialog, &StationDialog::shareNowRequested, this, &MainWindow::shareNow, Qt::QueuedConnection);
    // The Telemetry window follows a change of archive.
    connect(dialog, &QDialog::accepted, this, [this] {
        if (m_telemetry != nullptr)
            m_telemetry->stationChanged();
    });
    dialog->open();
}

void MainWindow::importCaptures()
{
    // Receptions are filed under the station's call sign; without one they could not be told
    // from another station's, nor taken out by it, so nothing is imported. Only an empty call sign
    // is refused here: a stored one goes in as the settings file holds it.
    if (station::LoadStationSettings().callSign.isEmpty()) {
        m_messages->showWarning(this,
            QStringLiteral("No call sign is set, and captures are filed in the archive under the station's call "
                           "sign: set it in File > Station…, then import."));
        return;
    }
    const QStringList paths = m_captureFilesDialog->execute(this);
    if (paths.isEmpty())
        return;
    const station::StationSettings station = station::LoadStationSettings();
    auto* dialog = new ImportDialog(station.archive, station.callSign, paths, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ImportDialog::archiveChanged, this, &MainWindow::archiveChanged);
    dialog->open();
    dialog->start();
}

void MainWindow::shareNow()
{
    auto* dialog = new ShareDialog(station::LoadStationSettings(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    dialog->start();
}

void MainWindow::getFrames()
{
    auto* dialog = new PullDialog(station::LoadStationSettings(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &PullDialog::archiveChanged, this, &MainWindow::archiveChanged);
    dialog->open();
    dialog->start();
}

void MainWindow::selectFrame(std::size_t frame)
{
    constexpr std::size_t kLastSelectable = std::numeric_limits<std::int32_t>::max();
    if (m_loading || frame < 1 || frame > m_data.frameCount || frame > kLastSelectable)
        return;
    // After a cancelled dialog the window is idle over a capture still loaded: it comes back
    // as the load left it.
    if (m_state.photographVisible) {
        ShowLoading(m_state, m_capturePath);
        ShowFirstFrame(m_state, m_data);
    }
    ShowFrame(m_state, m_data, static_cast<std::int32_t>(frame));
    showState();
    if (isMinimized())
        showNormal();
    raise();
}

bool MainWindow::stepSelectorByKey(int key)
{
    if (m_loading || !m_state.displaySlots.frameSelectorVisible)
        return false;
    return m_ui->UpDown1->stepForKey(key);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !stepSelectorByKey(event->key()))
        QMainWindow::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The path box would take Home and End for its cursor; on this window they choose frames.
    if (watched == m_ui->Edit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && stepSelectorByKey(key->key()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_loading && DraggedFile(event->mimeData()))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = DraggedFile(event->mimeData());
    if (!path)
        return;
    event->acceptProposedAction();
    // Opened once the drop has been answered, so that the dragging program does not wait.
    QTimer::singleShot(0, this, [this, file = *path] { openCaptureFile(file); });
}

void MainWindow::showState()
{
    m_ui->Edit1->setText(m_state.pathText);
    m_ui->Image1->setVisible(m_state.photographVisible);
    for (const SlotLabel& bound : m_labels)
        showSlot(bound);
    FitReceptionTime({centralWidget(), labelOf(m_state.displaySlots.receptionTime), m_ui->Bevel1, m_ui->Edit1});
    m_ui->UpDown1->setRange(1, m_state.selectorMaximum);
    m_ui->UpDown1->setPosition(m_state.selectorPosition);
    m_ui->UpDown1->setVisible(m_state.displaySlots.frameSelectorVisible);
    m_ui->Writehexfile1->setEnabled(m_state.writeHexEnabled);
}

const MainWindow::SlotLabel& MainWindow::slotLabelOf(const DisplaySlot& slot) const
{
    const auto bound = std::find_if(
        m_labels.begin(), m_labels.end(), [&slot](const SlotLabel& candidate) { return candidate.slot == &slot; });
    Q_ASSERT(bound != m_labels.end());
    return *bound;
}

void MainWindow::showSlot(const SlotLabel& bound)
{
    const DisplaySlot& slot = *bound.slot;
    QLabel* slotLabel = bound.label;
    slotLabel->setText(SlotText(slot));
    slotLabel->adjustSize();
    // An empty label sizes itself to a sliver of background that would stand out over the
    // photograph; with no text it takes no room at all.
    if (slot.text.empty())
        slotLabel->resize(0, slotLabel->height());
    slotLabel->setVisible(slot.visible);
}

} // namespace orvex::ui
