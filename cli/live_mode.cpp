#include "cli/live_mode.h"

#include "cli/application.h"
#include "cli/archive_mode.h"
#include "cli/exit_status.h"
#include "cli/frame_output.h"
#include "cli/share_mode.h"
#include "cli/signal_pipe.h"
#include "cli/text_output.h"
#include "decode/telemetry.h"
#include "decode/unescape.h"
#include "live/live_session.h"
#include "share/share_summary.h"
#include "station/station_settings.h"

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>
#include <filesystem>
#include <memory>

namespace orvex::cli {

namespace {

// Prints the satellite frames of a growing capture as they come: the header and count lines
// with the first one, as the file decoding prints them, then one block per frame.
class FramePrinter
{
public:
    FramePrinter(CaptureData& data, CheckedOutput& out)
        : data_(data)
        , out_(out)
    {
    }

    // Throws OutputError when the output cannot be written.
    void printNewFrames()
    {
        if (data_.frameCount == printed_)
            return;
        TextOutput output(out_);
        if (printed_ == 0) {
            const HeaderTexts header = HeaderSummary(data_);
            output.line(header.header);
            output.line(header.count);
        }
        for (std::size_t frame = printed_ + 1; frame <= data_.frameCount; ++frame) {
            data_.selectedFrame = frame;
            DecodeSelectedFrame(data_, slots_);
            PrintFrame(slots_, frame, output);
        }
        printed_ = data_.frameCount;
        output.flush();
    }

    // The capture was read again from its start: so is the output.
    void restart() { printed_ = 0; }

private:
    CaptureData& data_;
    CheckedOutput& out_;
    DisplaySlots slots_;
    std::size_t printed_ = 0;
};

// Writes each state once: "connecting" only for the first attempt, and a retry only when its
// text differs from the last one, so that a modem that stays away gives a few lines, not one
// per attempt.
class StateReporter
{
public:
    explicit StateReporter(std::ostream& err)
        : err_(err)
    {
    }

    void report(const live::LiveStatus& status)
    {
        if (status.phase == live::LivePhase::Stopped)
            return;
        if (status.phase == live::LivePhase::Connecting && !last_.isEmpty())
            return;
        const QString line = live::StateLine(status);
        if (line == last_)
            return;
        last_ = line;
        err_ << kProgram << line.toStdString() << std::endl;
    }

private:
    std::ostream& err_;
    QString last_;
};

std::string CurrentDirectory()
{
    std::error_code error;
    const auto path = std::filesystem::current_path(error);
    return error ? std::string(".") : path.string();
}

// Writes the sharing counts as they change, at most one line every few seconds: a backlog goes
// out at 10 frames a second.
class ShareStatusReporter
{
public:
    explicit ShareStatusReporter(std::ostream& err)
        : err_(err)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { print(); });
    }

    void report(std::size_t shared, std::size_t waiting, std::size_t refused)
    {
        latest_ = share::LiveShareStatus(shared, waiting, refused);
        if (!timer_.isActive())
            print();
    }

    // The last counts, if they were not written yet.
    void finish() { print(); }

private:
    static constexpr std::chrono::seconds kInterval{5};

    void print()
    {
        if (latest_ == printed_)
            return;
        printed_ = latest_;
        err_ << kProgram << printed_ << std::endl;
        timer_.start(kInterval);
    }

    std::ostream& err_;
    QTimer timer_;
    std::string latest_;
    std::string printed_;
};

// Whether live reception puts its frames into an archive: not with --no-archive, nor when the
// station settings keep no received frames and neither --db nor --share asks for one.
bool Archives(const Options& options, const std::optional<share::ShareSettings>& sharing)
{
    return !options.noArchive && (options.db || sharing || station::LoadStationSettings().keepReceivedFrames);
}

bool StartSession(const Options& options, const std::optional<live::ArchiveTarget>& target,
    live::LiveSession& session, std::ostream& err)
{
    session.setArchive(target);
    QString error;
    if (!options.followPath.empty()) {
        if (session.followCapture(QString::fromStdString(options.followPath), &error))
            return true;
    } else {
        QString logPath;
        if (!options.logPath)
            logPath = live::LiveSession::defaultLogPath();
        else if (*options.logPath != "-")
            logPath = QString::fromStdString(*options.logPath);
        if (session.connectToModem(
                QString::fromStdString(options.connect->host), options.connect->port, logPath, &error)) {
            if (!logPath.isEmpty())
                err << kProgram << "logging to " << logPath.toStdString() << std::endl;
            return true;
        }
    }
    err << kProgram << error.toStdString() << std::endl;
    return false;
}

} // namespace

int RunLive(const Options& options, CheckedOutput& out, std::ostream& err)
{
    std::optional<share::ShareSettings> sharing;
    if (options.share) {
        sharing = SharingSettingsOf(options, err);
        if (!sharing)
            return kExitUsage;
    }
    std::optional<live::ArchiveTarget> target;
    // Frames without a call sign are received and logged, not archived: said once, at the start.
    bool unfiled = false;
    if (Archives(options, sharing)) {
        const std::optional<std::string> station = StationOf(options, err);
        if (!station)
            return kExitUsage;
        if (station->empty())
            unfiled = true;
        else
            target = live::ArchiveTarget{
                QString::fromStdString(ArchiveLocationOf(options)), QString::fromStdString(*station), sharing};
    }
    const auto application = MakeApplication();
    SignalPipe stopSignals;
    CaptureData data;
    data.startFolder = CurrentDirectory();
    live::LiveSession session(data);
    FramePrinter printer(data, out);
    StateReporter reporter(err);
    ShareStatusReporter shareReporter(err);
    int exitStatus = kExitOk;
    bool ended = false;
    const auto end = [&](int status) {
        exitStatus = status;
        ended = true;
        session.stop();
        QCoreApplication::exit(status);
    };

    QObject::connect(&stopSignals, &SignalPipe::stopAsked, [&] { end(kExitOk); });
    QObject::connect(&session, &live::LiveSession::notice,
        [&](const QString& text) { err << kProgram << text.toStdString() << std::endl; });
    QObject::connect(&session, &live::LiveSession::captureReset, [&] {
        err << kProgram << "'" << options.followPath << "' shrank or was replaced: reading it again from its start"
            << std::endl;
        printer.restart();
    });
    QObject::connect(&session, &live::LiveSession::framesAdded, [&] {
        if (ended)
            return;
        // Caught here: an exception must not pass through the event loop.
        try {
            printer.printNewFrames();
        } catch (const OutputError& error) {
            // A reader that went away (a closed pipe) wants nothing more, not even a message.
            if (error.errorNumber() != EPIPE)
                err << kProgram << "cannot write the output: " << error.what() << std::endl;
            end(kExitFailure);
        }
    });

    if (!stopSignals.reportIfInvalid(err))
        return kExitFailure;
    QObject::connect(&session, &live::LiveSession::sharingChanged,
        [&](std::size_t shared, std::size_t waiting, std::size_t refused) {
            shareReporter.report(shared, waiting, refused);
        });
    if (!StartSession(options, target, session, err))
        return kExitFailure;
    // From here on: the states of the start come as one line, after the log's.
    reporter.report(session.status());
    if (unfiled)
        err << kProgram << kNotArchivedWithoutCallSign << std::endl;
    QObject::connect(
        &session, &live::LiveSession::statusChanged, [&](const live::LiveStatus& status) { reporter.report(status); });
    if (ended)
        return exitStatus;
    QCoreApplication::exec();
    session.stop();
    shareReporter.finish();
    return exitStatus;
}

} // namespace orvex::cli
