/*
 * Feeds a capture in data_ from one live source at a time, a modem connection or a growing file.
 * Modem bytes go through splitter_, which hands whole records to capture_; file bytes go to
 * capture_ directly. Both paths meet in framesGained(), which updates the counter, passes new
 * frames to the archive and then announces them. connectToModem() and followCapture() both begin
 * with stop(), so an earlier source is shut down first. status_ is shared by all the handlers:
 * phase changes are emitted at once, while frame counts wait for statusTimer_.
 */
#include "live/live_session.h"

#include "decode/live_capture.h"
#include "decode/paths.h"
#include "decode/reception_time.h"
#include "live/capture_follower.h"
#include "live/kiss_client.h"
#include "live/log_writer.h"

#include <QDir>
#include <QStandardPaths>

namespace orvex::live {

namespace {

constexpr int kStatusIntervalMs = 250;

QString SourceText(const QString& host, quint16 port)
{
    // An IPv6 address takes brackets, so that its colons stay apart from the port's.
    return (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':')
        + QString::number(port);
}

QString DefaultLogName()
{
    // The date is read once, when the name is made: a session running past midnight UTC keeps the
    // file it opened.
    return QStringLiteral("ORVEX-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".kss");
}

} // namespace

LiveSession::LiveSession(CaptureData& data, QObject* parent)
    : QObject(parent)
    , data_(data)
    , client_(new KissClient(this))
    , follower_(new CaptureFollower(this))
    , log_(new LogWriter(this))
{
    statusTimer_.setSingleShot(true);
    statusTimer_.setInterval(kStatusIntervalMs);
    connect(&statusTimer_, &QTimer::timeout, this, &LiveSession::emitStatus);
    connect(client_, &KissClient::connecting, this, &LiveSession::onConnecting);
    connect(client_, &KissClient::connected, this, &LiveSession::onConnected);
    connect(client_, &KissClient::received, this, &LiveSession::onReceived);
    connect(client_, &KissClient::disconnected, this, &LiveSession::onDisconnected);
    connect(follower_, &CaptureFollower::received, this, &LiveSession::onFileBytes);
    connect(follower_, &CaptureFollower::restarted, this, &LiveSession::onFileRestarted);
    // The phase stays Following here; just the error text changes, and it goes out at once rather
    // than with the counters.
    connect(follower_, &CaptureFollower::unreadable, this, [this](const QString& reason) {
        status_.lastError = reason;
        emit notice(reason);
        emitStatus();
    });
    // Queued: a write fails deep inside the handling of a record, where stop() must not run.
    connect(log_, &LogWriter::failed, this, &LiveSession::notice, Qt::QueuedConnection);

    // Runs inside splitter_.feed(), so receivedAt_ must be set before the feed; records completed
    // by the same chunk share one time.
    splitter_.record = [this](std::string_view record) { capture_->queueReceivedRecord(record, receivedAt_); };
    splitter_.recordDropped = [this] {
        emit notice(QStringLiteral("a record longer than %1 bytes from %2 was dropped")
                        .arg(StreamSplitter::kMaxRecordSize)
                        .arg(status_.source));
    };
}

LiveSession::~LiveSession()
{
    // Its owner may be half gone already (a window deletes its children in its destructor):
    // nothing is told of this stop.
    blockSignals(true);
    stop();
}

void LiveSession::setArchive(const std::optional<ArchiveTarget>& target)
{
    sharer_.reset();
    archiver_.reset();
    if (!target)
        return;
    archiver_ = std::make_unique<LiveArchiver>(*target);
    connect(archiver_.get(), &LiveArchiver::notice, this, &LiveSession::notice);
    if (!target->sharing)
        return;
    sharer_ = std::make_unique<LiveSharer>(target->location, *target->sharing);
    connect(archiver_.get(), &LiveArchiver::archived, sharer_.get(), &LiveSharer::framesArchived);
    connect(sharer_.get(), &LiveSharer::notice, this, &LiveSession::notice);
    connect(sharer_.get(), &LiveSharer::statusChanged, this, &LiveSession::sharingChanged);
    // A sharer set up in the middle of a session has missed the start in connectToModem() or
    // followCapture().
    if (isActive())
        sharer_->start();
}

void LiveSession::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    client_->setRetryDelays(first, longest);
}

bool LiveSession::connectToModem(const QString& host, quint16 port, const QString& logPath, QString* error)
{
    // The running session ends even if the new log then cannot be opened: a false return leaves
    // the session stopped.
    stop();
    if (!logPath.isEmpty() && !log_->open(logPath, error))
        return false;
    capture_ = std::make_unique<LiveCapture>(data_);
    // archived_ is an index into the frames of data_, so it goes back to 0 together with the new
    // capture.
    archived_ = 0;
    capture_->logRecord = [this](std::string_view records) { log_->write(records); };
    const QString exportFrom = logPath.isEmpty() ? DefaultLogName() : logPath;
    data_.hexFilePath = HexFileNameFor(data_.startFolder, exportFrom.toStdString());
    splitter_.reset();
    // A fresh status has the phase Stopped; it changes when client_ reports that it is connecting.
    status_ = LiveStatus{};
    status_.source = SourceText(host, port);
    client_->start(host, port);
    if (sharer_)
        sharer_->start();
    return true;
}

bool LiveSession::followCapture(const QString& path, QString* error)
{
    stop();
    // The capture on display stays as it is when the file cannot be read.
    if (!follower_->open(path, error))
        return false;
    capture_ = std::make_unique<LiveCapture>(data_);
    data_.hexFilePath = HexFileNameFor(data_.startFolder, path.toStdString());
    status_ = LiveStatus{};
    status_.source = path;
    // Must come before begin(): the first bytes can arrive during that call, and
    // archiveNewFrames() chooses between importing the file and adding single frames by this
    // phase.
    setPhase(LivePhase::Following);
    if (sharer_)
        sharer_->start();
    follower_->begin();
    return true;
}

void LiveSession::stop()
{
    // Lets a stop on an idle session, such as the one at the start of connectToModem(), pass
    // without a status signal.
    const bool wasActive = isActive();
    client_->stop();
    follower_->stop();
    // Closed after both sources have stopped, so that records still coming in do not meet a closed
    // log.
    log_->close();
    splitter_.reset();
    // Drops a waiting counter update; the status emitted below carries the latest counts anyway.
    statusTimer_.stop();
    if (sharer_)
        sharer_->stop();
    if (wasActive) {
        status_.phase = LivePhase::Stopped;
        status_.retryInSeconds = 0;
        status_.since = {};
        emitStatus();
    }
}

bool LiveSession::isActive() const
{
    return status_.phase != LivePhase::Stopped;
}

const LiveStatus& LiveSession::status() const
{
    return status_;
}

QString LiveSession::defaultLogPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + DefaultLogName();
}

void LiveSession::onConnecting()
{
    setPhase(LivePhase::Connecting);
}

void LiveSession::onConnected()
{
    status_.since = QDateTime::currentDateTimeUtc();
    status_.lastError.clear();
    status_.connectionLost = false;
    setPhase(LivePhase::Connected);
}

void LiveSession::onReceived(const QByteArray& bytes)
{
    // Taken once, before the feed, because the record callback reads it for each record these
    // bytes complete.
    receivedAt_ = static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch());
    splitter_.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The records these bytes completed go out together: whole records only, in one write(), so
    // the log ends with a complete record after every write and a burst costs few system calls.
    framesGained(capture_->takeQueued());
}

void LiveSession::onDisconnected(const QString& reason, bool wasConnected, std::chrono::milliseconds retryDelay)
{
    // A record cut off by the drop never ends: the next connection starts a new stream.
    splitter_.reset();
    if (capture_)
        capture_->startNewStream();
    status_.lastError = reason;
    status_.connectionLost = wasConnected;
    status_.since = {};
    // Rounds up, so that a short wait does not show as 0: 200 ms gives 1199 / 1000 = 1, 1000 ms
    // gives 1 and 1500 ms gives 2.
    status_.retryInSeconds = static_cast<int>((retryDelay.count() + 999) / 1000);
    setPhase(LivePhase::Retrying);
}

void LiveSession::onFileBytes(const QByteArray& bytes)
{
    framesGained(
        capture_->addCaptureBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
}

void LiveSession::onFileRestarted()
{
    // Reading starts over with a new capture on the same data_. The phase and source stay, and
    // framesGained() brings the frame counter into step when the next bytes are read.
    capture_ = std::make_unique<LiveCapture>(data_);
    status_.lastError.clear();
    emit captureReset();
    countersChanged();
}

void LiveSession::framesGained(std::size_t gained)
{
    if (!capture_)
        return;
    // The counter covers frames of every station, so it can change while gained is 0 and data_ has
    // no new frame to announce.
    if (status_.framesReceived != capture_->framesReceived()) {
        status_.framesReceived = capture_->framesReceived();
        countersChanged();
    }
    // The archiver gets the frames before listeners of framesAdded hear of them.
    if (gained > 0) {
        archiveNewFrames();
        emit framesAdded(data_.frameCount);
    }
}

void LiveSession::archiveNewFrames()
{
    if (!archiver_)
        return;
    // A followed file is imported by its path on each gain; archived_ plays no part in this phase.
    if (status_.phase == LivePhase::Following) {
        archiver_->importCapture(status_.source);
        return;
    }
    // Resumes where the last call ended: with archived_ at 3 and frameCount at 5, frames 3 and 4
    // are handed over and archived_ ends at 5.
    for (; archived_ < data_.frameCount; ++archived_) {
        // INT64_MIN marks an unknown time, either because the frame has no time record or because
        // its record yields no time.
        std::int64_t time = INT64_MIN;
        if (const std::size_t record = data_.timeRecordOfFrame[archived_]; record != kNoTimeRecord)
            time = ReceptionMilliseconds(data_.timeRecords[record]).value_or(INT64_MIN);
        archiver_->addFrame(data_.unescapedFrames[archived_], time, log_->isOpen() ? log_->path() : QString());
    }
}

void LiveSession::setPhase(LivePhase phase)
{
    status_.phase = phase;
    if (phase != LivePhase::Retrying)
        status_.retryInSeconds = 0;
    // The emission below already includes any counter change the timer was waiting to report.
    statusTimer_.stop();
    emitStatus();
}

void LiveSession::countersChanged()
{
    // A running timer is not restarted, or a steady stream would keep putting the update off.
    // Changes at 0, 100 and 200 ms give one signal at about 250 ms.
    if (!statusTimer_.isActive())
        statusTimer_.start();
}

void LiveSession::emitStatus()
{
    emit statusChanged(status_);
}

} // namespace orvex::live
