/*
 * Shares the station's receptions in a fixed order: settle the settings, import the given
 * captures, then list or send what the outbox over the archive holds. A dry run needs no event
 * loop, while a real one lets a ShareSender work inside one until it says it has finished.
 * RunReporter turns the sender's signals into messages on err meanwhile. A failed import of some
 * captures does not stop the sharing but decides the exit status.
 */
#include "cli/share_mode.h"

#include "archive/archive.h"
#include "cli/application.h"
#include "cli/archive_mode.h"
#include "cli/exit_status.h"
#include "cli/signal_pipe.h"
#include "cli/usage_error.h"
#include "share/archive_outbox.h"
#include "share/dry_run.h"
#include "share/share_sender.h"
#include "share/wait_text.h"
#include "station/sharing_checks.h"

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace orvex::cli {

namespace {

// A long run (a year of receptions goes at 10 a second) says how it stands this often.
constexpr std::chrono::seconds kProgressInterval{60};

void WriteLines(const std::vector<std::string>& lines, std::ostream& err)
{
    for (const std::string& line : lines)
        err << line << '\n';
    err.flush();
}

int RunDry(share::Outbox& outbox, const share::ShareSettings& settings, CheckedOutput& out, std::ostream& err)
{
    std::size_t lines = 0;
    share::OutboxCounts counts;
    try {
        lines = share::DryRun(outbox, settings, [&out](const std::string& line) { out.write(line + '\n'); });
        counts = outbox.Counts(share::TargetOf(settings));
    } catch (const share::OutboxError& error) {
        // Lines already written go out before the error is told, so the output holds what was
        // listed up to the failure.
        out.flush();
        err << kProgram << error.what() << std::endl;
        return kExitFailure;
    }
    out.flush();
    std::vector<std::string> summary{
        "dry run: " + std::to_string(lines) + (lines == 1 ? " frame" : " frames") + " to share, nothing sent"};
    if (counts.untimed > 0) {
        // The last of a run's lines says how many were left out.
        share::ShareSummary untimed;
        // A summary with nothing but this count set borrows the wording of a real run for the
        // line.
        untimed.untimed = counts.untimed;
        summary.push_back(share::SummaryLines(untimed).back());
    }
    WriteLines(summary, err);
    return kExitOk;
}

// Says on err what a run waits for, once per change, and every minute how far it has come.
class RunReporter
{
public:
    RunReporter(share::ShareSender& sender, std::ostream& err)
        : err_(err)
    {
        // The timer is the context of these connections, so they end with the reporter, whose
        // members the lambdas use through this.
        QObject::connect(&sender, &share::ShareSender::waiting, &timer_,
            [this](const QString& reason, std::chrono::milliseconds delay) {
                err_ << kProgram << share::WaitText(reason.toStdString(), delay, "sending again") << std::endl;
            });
        QObject::connect(&sender, &share::ShareSender::progress, &timer_,
            [this](std::size_t shared, std::size_t refused, std::size_t waiting) {
                // Progress is only remembered here; the timer prints the latest state, however
                // many changes came in between.
                status_ = share::LiveShareStatus(shared, waiting, refused);
            });
        // Both texts start empty, so a minute without any progress prints nothing, nor does one in
        // which the status stayed the same.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (status_ != printed_)
                err_ << kProgram << status_ << std::endl;
            printed_ = status_;
        });
        timer_.start(kProgressInterval);
    }

private:
    std::ostream& err_;
    QTimer timer_;
    std::string status_;
    std::string printed_;
};

int RunSend(share::Outbox& outbox, const share::ShareSettings& settings, std::ostream& err)
{
    // Must come before the signal pipe, the sender and the reporter's timer, which work through
    // Qt's event handling.
    const auto application = MakeApplication();
    SignalPipe stopSignals;
    if (!stopSignals.reportIfInvalid(err))
        return kExitFailure;
    share::ShareSender sender(outbox);
    const RunReporter reporter(sender, err);
    QEventLoop loop;
    // Cancelling does not quit the loop; the sender's finished signal does, after which its
    // summary is read.
    QObject::connect(&stopSignals, &SignalPipe::stopAsked, &sender, &share::ShareSender::cancel);
    QObject::connect(&sender, &share::ShareSender::finished, &loop, &QEventLoop::quit);
    sender.start(settings, share::ShareSender::Mode::Batch);
    loop.exec();
    WriteLines(share::SummaryLines(sender.summary()), err);
    return share::ExitStatus(sender.summary());
}

} // namespace

std::optional<share::ShareSettings> SharingSettingsOf(const Options& options, std::ostream& err)
{
    const station::StoredShareSettings stored = station::ShareSettingsOf(station::LoadStationSettings());
    // Works on a copy, so the options override the stored values for this run alone.
    share::ShareSettings settings = stored.settings;
    if (options.server)
        settings.server = *options.server;
    if (options.noradId)
        settings.noradId = options.noradId;
    if (options.station)
        settings.callSign = *options.station;
    if (options.location)
        settings.location = options.location;
    std::vector<std::string> problems;
    // The stored settings are passed beside the merged ones, and every problem is gathered so that
    // one run names them all.
    for (const share::SettingProblem& problem : station::SharingProblems(stored, settings))
        problems.push_back(share::CommandLineText(problem));
    if (problems.empty())
        return settings;
    UsageError(err, problems);
    return std::nullopt;
}

int RunShare(const Options& options, CheckedOutput& out, std::ostream& err)
{
    const std::optional<share::ShareSettings> settings = SharingSettingsOf(options, err);
    if (!settings)
        return kExitUsage;
    std::unique_ptr<archive::Archive> archive;
    bool allImported = true;
    try {
        archive = std::make_unique<archive::Archive>(ArchiveLocationOf(options));
        // Needs the checked call sign, hence the settings come first. This stands before the
        // choice of a dry run, so a dry run imports the captures too.
        allImported = ImportCaptures(*archive, options.capturePaths, settings->callSign, err);
    } catch (const archive::ArchiveError& error) {
        err << kProgram << error.what() << std::endl;
        return kExitFailure;
    }
    share::ArchiveOutbox outbox(*archive);
    const int status = options.dryRun ? RunDry(outbox, *settings, out, err) : RunSend(outbox, *settings, err);
    // With one unreadable capture the result is a failure even if everything pending was shared.
    return allImported ? status : kExitFailure;
}

} // namespace orvex::cli
