#pragma once

#include "decode/capture_data.h"
#include "decode/stream_splitter.h"
#include "live/live_archiver.h"
#include "live/live_sharer.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace orvex {
class LiveCapture;
}

namespace orvex::live {

// Where a live session stands.
enum class LivePhase { Stopped, Connecting, Connected, Retrying, Following };

struct LiveStatus
{
    LivePhase phase = LivePhase::Stopped;
    // "127.0.0.1:8001", or the path of the followed capture.
    QString source;
    // When the connection came up (UTC); null unless Connected.
    QDateTime since;
    // Seconds until the next attempt; 0 unless Retrying.
    int retryInSeconds = 0;
    // Frames of every station received since the session started (time records not counted).
    std::size_t framesReceived = 0;
    // Why the last connection failed or dropped; empty when it did not. While following: why
    // the file cannot be read at the moment.
    QString lastError;
    // Retrying after a connection that was up (true) or after an attempt that failed (false).
    bool connectionLost = false;
};

// Returns the status as one line for a status bar or a terminal, e.g. "connected to
// 127.0.0.1:8001 since 12:34:56 UTC, 12 frames received".
QString StatusText(const LiveStatus& status);

// Returns the state alone, as a terminal prints it once per change: "connecting to
// 127.0.0.1:8001", "connected to 127.0.0.1:8001", "connection lost: <reason>; retrying in 2 s",
// "cannot connect to 127.0.0.1:8001: <reason>; retrying in 2 s", "following <path>".
QString StateLine(const LiveStatus& status);

class CaptureFollower;
class KissClient;
class LogWriter;

// Grows a loaded capture as records arrive from a modem's KISS TCP server or from a capture file
// that another logger is still writing. Everything runs on the event loop of the calling thread.
class LiveSession : public QObject
{
    Q_OBJECT

public:
    // data must outlive the session. The session appends to it; nothing else may change it
    // while the session is active.
    explicit LiveSession(CaptureData& data, QObject* parent = nullptr);
    // Stops without emitting anything; the log is flushed to disk and closed.
    ~LiveSession() override;

    // Starts receiving from host:port, reconnecting by itself, and logs every record to logPath
    // (appended; an empty path logs nothing). Clears data first, and derives hexFilePath from the
    // log's name (the default log's name when there is no log). Returns false with the reason
    // when the log cannot be opened; data is then left as it was.
    bool connectToModem(const QString& host, quint16 port, const QString& logPath, QString* error);
    // Loads the capture at path into data (framesAdded is emitted for it before this returns),
    // then follows what is appended to it. Returns false with the reason when it cannot be
    // read; data is then left as it was.
    bool followCapture(const QString& path, QString* error);
    // Ends the connection or the following; the log is flushed and closed.
    void stop();

    bool isActive() const;
    const LiveStatus& status() const;

    // Returns the log that connectToModem uses by default: ORVEX-YYYY-MM-DD.kss (UTC date of
    // now) in the user's documents folder.
    // The documents folder is made when it does not exist yet.
    static QString defaultLogPath();

    // Puts every satellite frame into the station archive from the next start on: from a modem
    // each frame as it arrives, from a followed capture its new records as it grows (imported
    // as --import does). Empty (the default) archives nothing. A failing archive gives a notice
    // and reception goes on. With the target's sharing settings, the station's pending receptions
    // are shared with the SatNOGS DB while the session runs, each frame after it is archived.
    void setArchive(const std::optional<ArchiveTarget>& target);

    // Tests shorten the waits between attempts (1 s doubling up to 30 s).
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);

signals:
    // data gained satellite frames: data.frameCount is now frameCount, and unescapedFrames and
    // timeRecordOfFrame are up to date for every frame.
    void framesAdded(std::size_t frameCount);
    // data was emptied and read again from the start: the followed file shrank or was replaced.
    void captureReset();
    // The phase, the counters or the error changed; emitted at most a few times a second.
    void statusChanged(const orvex::live::LiveStatus& status);
    // Something the user should read: a record over 64 KiB dropped, the log failing to write.
    void notice(const QString& text);
    // Sharing: the frames the server stored and refused since the start, and those waiting.
    void sharingChanged(std::size_t shared, std::size_t waiting, std::size_t refused);

private:
    void onConnecting();
    void onConnected();
    void onReceived(const QByteArray& bytes);
    void onDisconnected(const QString& reason, bool wasConnected, std::chrono::milliseconds retryDelay);
    void onFileBytes(const QByteArray& bytes);
    void onFileRestarted();
    void framesGained(std::size_t gained);
    void archiveNewFrames();
    void setPhase(LivePhase phase);
    void countersChanged();
    void emitStatus();

    CaptureData& data_;
    std::unique_ptr<LiveCapture> capture_;
    StreamSplitter splitter_;
    KissClient* client_;
    CaptureFollower* follower_;
    LogWriter* log_;
    LiveStatus status_;
    // Frame counts reach statusChanged at most every kStatusIntervalMs.
    QTimer statusTimer_;
    std::uint64_t receivedAt_ = 0;
    std::unique_ptr<LiveArchiver> archiver_;
    std::unique_ptr<LiveSharer> sharer_;
    // Frames of data handed to the archiver.
    std::size_t archived_ = 0;
};

} // namespace orvex::live
