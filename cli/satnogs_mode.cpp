/*
 * Runs a pull from the SatNOGS DB as one blocking call around a Qt event loop. The settings are
 * settled first, so a run with unusable ones ends before the archive is opened. The pull then
 * works inside the loop: its signals drive the messages on err, and its finish ends the loop. What
 * is printed last and the exit status both come from the pull's summary.
 */
#include "cli/satnogs_mode.h"

#include "archive/archive.h"
#include "cli/application.h"
#include "cli/archive_mode.h"
#include "cli/exit_status.h"
#include "cli/signal_pipe.h"
#include "cli/usage_error.h"
#include "share/satnogs_pull.h"
#include "share/satnogs_token.h"
#include "station/sharing_checks.h"

#include <QEventLoop>

#include <memory>
#include <unistd.h>
#include <utility>

namespace orvex::cli {

namespace {

// The pull's settings from the options over the station settings; nothing when one is missing
// or unusable, each reason then on err.
std::optional<share::PullSettings> PullSettingsOf(const Options& options, std::ostream& err)
{
    const station::StoredShareSettings stored = station::ShareSettingsOf(station::LoadStationSettings());
    share::PullSettings settings;
    settings.server = options.server ? *options.server : stored.settings.server;
    settings.fromMs = options.fromMs;
    settings.toMs = options.toMs;
    std::vector<std::string> problems;
    // An ID given as an option wins, and the stored one is then not even checked. The last branch
    // relies on NoradIdProblem finding a problem whenever no ID is stored.
    if (options.noradId)
        settings.noradId = *options.noradId;
    else if (const auto problem = station::NoradIdProblem(stored))
        problems.push_back(share::CommandLineText(*problem));
    else
        settings.noradId = *stored.settings.noradId;
    if (std::string server = share::SecretServerProblem(settings.server); !server.empty())
        problems.push_back(share::CommandLineText({share::ShareField::Server, std::move(server)}));
    share::TokenChoice token = share::ChooseToken(options.tokenFile);
    if (!token.error.empty()) {
        problems.push_back(token.error);
    } else if (!token.token) {
        // Drops the nine characters of "the file ", so "the file /a/token" reads "/a/token" in the
        // message. A source shorter than that prefix would make substr throw.
        problems.push_back("no SatNOGS DB API token in " + token.source.substr(std::string("the file ").size())
            + ": put your token there (your SatNOGS DB profile page shows it), give --token-file FILE, or set "
              "SATNOGS_DB_TOKEN");
    } else {
        settings.token = std::move(*token.token);
    }
    if (problems.empty())
        return settings;
    UsageError(err, problems);
    return std::nullopt;
}

// The progress line on a terminal, written over itself and cleared at the end.
class ProgressLine
{
public:
    // The test is on descriptor 2, not on err itself, so redirected errors get no escape codes.
    explicit ProgressLine(std::ostream& err)
        : err_(err)
        , shown_(::isatty(STDERR_FILENO) == 1)
    {
    }
    ~ProgressLine() { clear(); }

    void show(std::uint64_t pages, std::uint64_t frames)
    {
        if (!shown_)
            return;
        // The return goes back over the former line, and the escape code erases what a longer one
        // left behind.
        err_ << "\rSatNOGS DB: " << pages << (pages == 1 ? " page, " : " pages, ") << frames << " frames\x1b[K"
             << std::flush;
        written_ = true;
    }
    void clear()
    {
        if (written_)
            err_ << "\r\x1b[K" << std::flush;
        written_ = false;
    }

private:
    std::ostream& err_;
    bool shown_;
    bool written_ = false;
};

} // namespace

int RunImportSatnogs(const Options& options, std::ostream& err)
{
    const std::optional<share::PullSettings> settings = PullSettingsOf(options, err);
    if (!settings)
        return kExitUsage;
    std::unique_ptr<archive::Archive> archive;
    try {
        archive = std::make_unique<archive::Archive>(ArchiveLocationOf(options));
    } catch (const archive::ArchiveError& error) {
        err << kProgram << error.what() << std::endl;
        return kExitFailure;
    }
    // Made before the signal pipe, whose socket notifier needs Qt's event handling in place.
    const auto application = MakeApplication();
    SignalPipe stopSignals;
    if (!stopSignals.reportIfInvalid(err))
        return kExitFailure;
    share::SatnogsPull pull(*archive);
    ProgressLine progress(err);
    QEventLoop loop;
    // The loop is the context of the lambdas and is destroyed before progress, so none can run on
    // a progress line that is gone.
    QObject::connect(&pull, &share::SatnogsPull::progress, &loop,
        [&progress](std::uint64_t pages, std::uint64_t frames) { progress.show(pages, frames); });
    QObject::connect(&pull, &share::SatnogsPull::waiting, &loop,
        [&progress, &err](const QString& reason, std::chrono::milliseconds delay) {
            progress.clear();
            // Rounds up to whole seconds: 1500 ms gives 2499 / 1000 = 2 s, and 1 ms gives 1 s
            // rather than 0.
            err << kProgram << reason.toStdString() << "; asking again in " << (delay.count() + 999) / 1000 << " s"
                << std::endl;
        });
    // A stop signal cancels the pull and does not leave the loop itself, so the summary is still
    // printed.
    QObject::connect(&stopSignals, &SignalPipe::stopAsked, &pull, &share::SatnogsPull::cancel);
    QObject::connect(&pull, &share::SatnogsPull::finished, &loop, &QEventLoop::quit);
    pull.start(*settings);
    loop.exec();
    progress.clear();
    const share::PullSummary& summary = pull.summary();
    if (!summary.reason.empty())
        err << kProgram << summary.reason << '\n';
    for (const std::string& line : share::PullSummaryLines(summary))
        err << line << '\n';
    err.flush();
    return share::PullExitStatus(summary);
}

} // namespace orvex::cli
