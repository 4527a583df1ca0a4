/*
 * Carries out the archive jobs of the command line: capture files are imported into or taken out
 * of an archive, and stored frames are written out as CSV or JSON. Import and forget share one
 * pattern: an inner handler deals with one bad capture and goes on to the next, while an outer one
 * ends the run when the archive itself fails. Their reports go to err, and only the export writes
 * to the checked output. The archive location and call sign are worked out by two helpers that
 * live reception uses too, so an option on the command line overrides the stored setting in the
 * same way everywhere.
 */
#include "cli/archive_mode.h"

#include "archive/archive.h"
#include "archive/archive_export.h"
#include "cli/exit_status.h"
#include "cli/usage_error.h"
#include "decode/errors.h"
#include "share/share_settings.h"
#include "station/station_settings.h"

namespace orvex::cli {

namespace {

// Output goes out in pieces of about this size.
constexpr std::size_t kWriteSize = std::size_t{1} << 20;

// With 0 bytes neither branch is taken, so a capture that ends on a record boundary gives no
// warning.
void ReportUnfinished(const std::string& path, std::uint64_t bytes, std::ostream& err)
{
    if (bytes == 1)
        err << kProgram << "warning: '" << path << "' ends inside a record: the last byte was ignored\n";
    else if (bytes > 1)
        err << kProgram << "warning: '" << path << "' ends inside a record: the last " << bytes
            << " bytes were ignored\n";
}

// An import under another call sign adds no reception of what is in already: the user is told
// where it is, and how to file it again.
void ReportFiledUnder(const std::string& path, const std::string& station, std::ostream& err)
{
    err << kProgram << "warning: '" << path << "' is in the archive already, filed under "
        << (station.empty() ? std::string("no call sign") : "the call sign '" + station + "'")
        << "; --forget takes it out so that it can be imported again" << std::endl;
}

} // namespace

std::string ArchiveLocationOf(const Options& options)
{
    if (options.db)
        return *options.db;
    return station::LoadStationSettings().archive.toStdString();
}

std::optional<std::string> StationOf(const Options& options, std::ostream& err)
{
    // An option given here wins before the settings are loaded, so a stored call sign that cannot
    // be used does not stop a run that names its own.
    if (options.station)
        return *options.station;
    const station::StationSettings settings = station::LoadStationSettings();
    if (const std::string problem = station::CallSignProblemOf(settings); !problem.empty()) {
        UsageError(
            err, share::CommandLineText({.field = share::ShareField::CallSign, .reason = problem, .stored = true}));
        return std::nullopt;
    }
    return settings.callSign.toStdString();
}

// Only CaptureError is caught per file; an ArchiveError leaves the loop and reaches the caller,
// and the remaining paths are not tried.
bool ImportCaptures(
    archive::Archive& archive, const std::vector<std::string>& paths, const std::string& station, std::ostream& err)
{
    bool allImported = true;
    for (const std::string& path : paths) {
        try {
            const archive::ImportResult result = archive.importCapture(path, station);
            if (result.notCapture) {
                err << kProgram << path << ": not a KISS capture" << std::endl;
                allImported = false;
                continue;
            }
            // Being filed under another call sign is a warning, not a failure: the result stays
            // true and the line with the counts still follows.
            if (result.filedUnder)
                ReportFiledUnder(path, *result.filedUnder, err);
            ReportUnfinished(path, result.unfinishedBytes, err);
            err << path << ": " << result.satelliteFrames << " satellite frames, " << result.newFrames << " new"
                << std::endl;
        } catch (const CaptureError& error) {
            err << kProgram << error.what() << std::endl;
            allImported = false;
        }
    }
    return allImported;
}

int RunImport(const Options& options, std::ostream& err)
{
    const std::optional<std::string> station = StationOf(options, err);
    if (!station)
        return kExitUsage;
    // An empty call sign is a different case from no value: StationOf has already reported the
    // latter, but says nothing about an empty one, so the message is written here.
    if (station->empty())
        return UsageError(
            err, share::CommandLineText({.field = share::ShareField::CallSign, .reason = "no call sign"}));
    try {
        // Opened only once the call sign is settled, so a usage error leaves the archive
        // untouched.
        archive::Archive archive(ArchiveLocationOf(options));
        return ImportCaptures(archive, options.capturePaths, *station, err) ? kExitOk : kExitFailure;
    } catch (const archive::ArchiveError& error) {
        err << kProgram << error.what() << std::endl;
        return kExitFailure;
    }
}

int RunForget(const Options& options, std::ostream& err)
{
    try {
        archive::Archive archive(ArchiveLocationOf(options));
        // Outlives the inner handler, so one unreadable file among several still gives exit status
        // 1 after the others have been processed.
        bool allRead = true;
        for (const std::string& path : options.capturePaths) {
            try {
                const archive::ForgetResult result = archive.forgetCapture(path);
                if (result.notCapture) {
                    err << kProgram << path << ": not a KISS capture" << std::endl;
                    allRead = false;
                    continue;
                }
                err << path << ": " << result.receptions << " receptions taken out" << std::endl;
            } catch (const CaptureError& error) {
                err << kProgram << error.what() << std::endl;
                allRead = false;
            }
        }
        return allRead ? kExitOk : kExitFailure;
    } catch (const archive::ArchiveError& error) {
        err << kProgram << error.what() << std::endl;
        return kExitFailure;
    }
}

int ExportArchive(const Options& options, CheckedOutput& out, std::ostream& err)
{
    const archive::ExportFormat format
        = options.format == OutputFormat::Json ? archive::ExportFormat::Json : archive::ExportFormat::Csv;
    archive::ArchiveExport exporter(format, options.csvKind);
    archive::FrameQuery query;
    // Only CSV narrows the query to one kind of frame; for JSON the query keeps its default kind.
    if (format == archive::ExportFormat::Csv)
        query.kind = options.csvKind;
    query.fromMs = options.fromMs;
    query.toMs = options.toMs;
    // The header waits in memory until the first write, so an archive that cannot be opened leaves
    // the output empty. A failure further on leaves the pieces already written, without the
    // unwritten rest or the exporter's ending.
    std::string piece = exporter.header();
    try {
        const archive::Archive archive(ArchiveLocationOf(options), archive::ArchiveAccess::Read);
        archive.forEachFrame(query, [&](const archive::ArchivedFrame& frame) {
            exporter.add(frame, piece);
            // Tested after a frame is added, so a piece can exceed 1048576 bytes by part of the
            // last frame's text. Clearing it after the write keeps memory use from growing with
            // the size of the archive.
            if (piece.size() >= kWriteSize) {
                out.write(piece);
                piece.clear();
            }
            return true;
        });
    } catch (const archive::ArchiveError& error) {
        err << kProgram << error.what() << std::endl;
        return kExitFailure;
    }
    // Whatever is left below the size limit goes out here together with the ending; with no
    // matching frames that is just the header and the ending.
    exporter.finish(piece);
    out.write(piece);
    out.flush();
    return kExitOk;
}

} // namespace orvex::cli
