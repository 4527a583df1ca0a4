#include "cli/options.h"

#include "archive/archive_time.h"
#include "station/call_sign.h"

#include <charconv>

namespace orvex::cli {

namespace {

std::optional<std::size_t> ParseFrameNumber(const std::string& text)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0)
        return std::nullopt;
    return value;
}

std::optional<FrameKind> ParseCsvKind(const std::string& text)
{
    if (text == "trx")
        return FrameKind::Trx;
    if (text == "obc")
        return FrameKind::Obc;
    if (text == "messages")
        return FrameKind::Message;
    return std::nullopt;
}

// Takes the value of "--name VALUE" or "--name=VALUE"; false when it is missing.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value)
{
    const std::string& arg = args[i];
    if (arg != name) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (i + 1 == args.size())
        return false;
    value = args[++i];
    return true;
}

bool IsOption(const std::string& arg, const std::string& name)
{
    return arg == name || arg.starts_with(name + "=");
}

std::string TimeError(const std::string& name, const std::string& value)
{
    return name + " takes a date (2026-12-13) or a UTC time (2026-12-13T09:41:42Z or 2026-12-13T09:41:42.093Z), not '"
        + value + "'";
}

// Refuses what does not go together with the archive's modes.
std::string ArchiveConflict(const Options& options)
{
    if (options.import) {
        if (options.fromArchive || options.format != OutputFormat::Text)
            return "--import cannot be used with --csv, --json or --archive";
        if (options.live())
            return "--import cannot be used with --connect or --follow";
        if (options.frame != 0 || options.writeHex)
            return "--frame and --hex work on a capture file, not with --import";
    }
    if (options.forget) {
        if (options.import)
            return "--import and --forget cannot be used together";
        if (options.fromArchive || options.format != OutputFormat::Text)
            return "--forget cannot be used with --csv, --json or --archive";
        if (options.live() || options.share)
            return "--forget cannot be used with --connect, --follow or --share";
        if (options.frame != 0 || options.writeHex)
            return "--frame and --hex work on a capture file, not with --forget";
    }
    if (options.fromArchive) {
        if (options.format == OutputFormat::Text)
            return "--archive goes with --csv or --json";
        if (!options.capturePaths.empty())
            return "a capture file cannot be given with --archive";
    }
    if ((options.fromMs || options.toMs) && !options.fromArchive && !options.importSatnogs)
        return "--from and --to go with --archive or --import-satnogs";
    const bool usesArchive = options.import || options.forget || options.fromArchive || options.live()
        || options.share || options.importSatnogs;
    if (options.db && !usesArchive)
        return "--db goes with --import, --forget, --archive, --share, --import-satnogs, --connect or --follow";
    if (options.station && !(options.import || options.live() || options.share))
        return "--station goes with --import, --share, --connect or --follow";
    if (options.noArchive && !options.live())
        return "--no-archive goes with --connect or --follow";
    if (options.noArchive && options.db)
        return "--no-archive and --db cannot be used together";
    return {};
}

// Refuses what does not go together with sharing.
std::string ShareConflict(const Options& options)
{
    if (!options.share) {
        if (options.dryRun)
            return "--dry-run goes with --share";
        if (options.importSatnogs && options.location)
            return "--location goes with --share";
        if (!options.importSatnogs && (options.server || options.noradId || options.location))
            return "--server, --norad-id and --location go with --share";
        return {};
    }
    if (options.import)
        return "--import and --share cannot be used together: --share imports the files it is given";
    if (options.fromArchive || options.format != OutputFormat::Text)
        return "--share cannot be used with --csv, --json or --archive";
    if (options.frame != 0 || options.writeHex)
        return "--frame and --hex work on a capture file, not with --share";
    if (options.noArchive)
        return "--no-archive and --share cannot be used together: the frames are shared from the archive";
    if (options.dryRun && options.live())
        return "--dry-run cannot be used with --connect or --follow";
    return {};
}

// Refuses what does not go together with pulling from the SatNOGS DB.
std::string SatnogsConflict(const Options& options)
{
    if (!options.importSatnogs) {
        if (options.tokenFile)
            return "--token-file goes with --import-satnogs";
        return {};
    }
    if (options.import || options.forget || options.share || options.live())
        return "--import-satnogs cannot be used with --import, --forget, --share, --connect or --follow";
    if (options.fromArchive || options.format != OutputFormat::Text)
        return "--import-satnogs cannot be used with --csv, --json or --archive";
    if (!options.capturePaths.empty())
        return "a capture file cannot be given with --import-satnogs";
    if (options.frame != 0 || options.writeHex)
        return "--frame and --hex work on a capture file, not with --import-satnogs";
    if (options.station)
        return "--station goes with --import, --share, --connect or --follow";
    if (options.noArchive)
        return "--no-archive goes with --connect or --follow";
    return {};
}

// Refuses what does not go together with a live mode.
std::string LiveConflict(const Options& options)
{
    if (options.connect && !options.followPath.empty())
        return "--connect and --follow cannot be used together";
    if (options.logPath && !options.connect)
        return "--log goes with --connect only";
    if (!options.live())
        return {};
    if (!options.capturePaths.empty())
        return "a capture file cannot be given with --connect or --follow";
    if (options.frame != 0 || options.writeHex)
        return "--frame and --hex work on a capture file, not with --connect or --follow";
    if (options.format != OutputFormat::Text)
        return "--csv and --json work on capture files, not with --connect or --follow";
    return {};
}

// Refuses what does not go together with the telemetry exports, or with the text output.
std::string ExportConflict(const Options& options, bool csvAndJson)
{
    if (csvAndJson)
        return "--csv and --json cannot be given together";
    if (options.format == OutputFormat::Text && !options.import && !options.forget && !options.share
        && options.capturePaths.size() > 1)
        return "more than one capture file given (only --csv and --json take several)";
    if (options.format != OutputFormat::Text && (options.frame != 0 || options.writeHex))
        return "--frame and --hex go with the text output, not with --csv or --json";
    return {};
}

} // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args)
{
    Options options;
    bool onlyFiles = false;
    bool csv = false;
    bool json = false;
    // --from and --to as given, for the message when they give no time between them.
    std::string fromText;
    std::string toText;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            options.capturePaths.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--check-https") {
            options.checkHttps = true;
        } else if (arg == "--hex") {
            options.writeHex = true;
        } else if (arg == "--json") {
            json = true;
            options.format = OutputFormat::Json;
        } else if (IsOption(arg, "--frame")) {
            std::string value;
            if (!TakeValue(args, i, "--frame", value))
                return {std::nullopt, "--frame needs a frame number"};
            const auto frame = ParseFrameNumber(value);
            if (!frame)
                return {std::nullopt, "--frame takes a frame number from 1 on, not '" + value + "'"};
            options.frame = *frame;
        } else if (IsOption(arg, "--csv")) {
            std::string value;
            if (!TakeValue(args, i, "--csv", value))
                return {std::nullopt, "--csv needs the kind of frame: trx, obc or messages"};
            const auto kind = ParseCsvKind(value);
            if (!kind)
                return {std::nullopt, "--csv takes trx, obc or messages, not '" + value + "'"};
            csv = true;
            options.format = OutputFormat::Csv;
            options.csvKind = *kind;
        } else if (IsOption(arg, "--connect")) {
            std::string value;
            if (!TakeValue(args, i, "--connect", value))
                return {std::nullopt, "--connect needs HOST:PORT, such as 127.0.0.1:8001"};
            options.connect = ParseHostPort(value);
            if (!options.connect)
                return {std::nullopt,
                    "--connect takes HOST:PORT with a port from 1 to 65535, such as 127.0.0.1:8001 "
                    "or [::1]:8001, not '"
                        + value + "'"};
        } else if (IsOption(arg, "--follow")) {
            if (!TakeValue(args, i, "--follow", options.followPath) || options.followPath.empty())
                return {std::nullopt, "--follow needs a capture file"};
        } else if (arg == "--import") {
            options.import = true;
        } else if (arg == "--forget") {
            options.forget = true;
        } else if (arg == "--archive") {
            options.fromArchive = true;
        } else if (arg == "--no-archive") {
            options.noArchive = true;
        } else if (arg == "--share") {
            options.share = true;
        } else if (arg == "--import-satnogs") {
            options.importSatnogs = true;
        } else if (IsOption(arg, "--token-file")) {
            std::string value;
            if (!TakeValue(args, i, "--token-file", value) || value.empty())
                return {std::nullopt, "--token-file needs the file that holds the SatNOGS DB API token"};
            options.tokenFile = value;
        } else if (arg == "--dry-run") {
            options.dryRun = true;
        } else if (IsOption(arg, "--server")) {
            std::string value;
            if (!TakeValue(args, i, "--server", value) || value.empty())
                return {std::nullopt,
                    "--server needs the telemetry address, such as https://db.satnogs.org/api/telemetry/"};
            options.server = value;
        } else if (IsOption(arg, "--norad-id")) {
            std::string value;
            if (!TakeValue(args, i, "--norad-id", value))
                return {std::nullopt, "--norad-id needs the satellite's NORAD catalogue number"};
            options.noradId = share::ParseNoradId(value);
            if (!options.noradId)
                return {std::nullopt,
                    "--norad-id takes a NORAD catalogue number from 1 to 2147483647, not '" + value + "'"};
        } else if (IsOption(arg, "--location")) {
            std::string value;
            if (!TakeValue(args, i, "--location", value))
                return {std::nullopt, "--location needs LAT,LON in signed decimal degrees, such as -33.4489,-70.6693"};
            const share::LocationParse location = share::ParseLocation(value);
            if (!location.location)
                return {std::nullopt, location.error};
            options.location = location.location;
        } else if (IsOption(arg, "--from") || IsOption(arg, "--to")) {
            const std::string name = IsOption(arg, "--from") ? "--from" : "--to";
            std::string value;
            if (!TakeValue(args, i, name, value))
                return {std::nullopt, name + " needs a time, such as 2026-12-13 or 2026-12-13T09:41:42Z"};
            const auto time = archive::ParseArchiveTime(value);
            if (!time)
                return {std::nullopt, TimeError(name, value)};
            (name == "--from" ? options.fromMs : options.toMs) = *time;
            (name == "--from" ? fromText : toText) = value;
        } else if (IsOption(arg, "--db")) {
            std::string value;
            if (!TakeValue(args, i, "--db", value) || value.empty())
                return {std::nullopt, "--db needs an SQLite file or a postgresql:// URI"};
            options.db = value;
        } else if (IsOption(arg, "--station")) {
            std::string value;
            if (!TakeValue(args, i, "--station", value))
                return {std::nullopt, "--station needs a call sign"};
            if (options.station)
                return {std::nullopt, "--station is given twice: a run has one call sign"};
            const station::CallSignCheck callSign = station::CheckCallSign(value);
            if (callSign.fault == station::CallSignFault::Empty)
                return {std::nullopt, "--station needs a call sign"};
            if (callSign.fault != station::CallSignFault::None)
                return {std::nullopt,
                    "--station '" + callSign.callSign + "' " + station::CallSignFaultText(callSign)};
            options.station = callSign.callSign;
        } else if (IsOption(arg, "--log")) {
            std::string value;
            if (!TakeValue(args, i, "--log", value) || value.empty())
                return {std::nullopt, "--log needs a file, or - for no log"};
            options.logPath = value;
        } else {
            return {std::nullopt, "unknown option '" + arg + "'"};
        }
    }
    if (const std::string conflict = SatnogsConflict(options); !conflict.empty())
        return {std::nullopt, conflict};
    if (const std::string conflict = ShareConflict(options); !conflict.empty())
        return {std::nullopt, conflict};
    if (const std::string conflict = ArchiveConflict(options); !conflict.empty())
        return {std::nullopt, conflict};
    if (const std::string conflict = LiveConflict(options); !conflict.empty())
        return {std::nullopt, conflict};
    if (const std::string conflict = ExportConflict(options, csv && json); !conflict.empty())
        return {std::nullopt, conflict};
    // From inclusive, to exclusive: the same time for both selects nothing either.
    if (options.fromMs && options.toMs && *options.fromMs >= *options.toMs)
        return {std::nullopt,
            "--from " + fromText + " is not before --to " + toText + ": the range between them is empty"};
    if (options.capturePaths.empty() && !options.live() && !options.fromArchive && !options.share && !options.help
        && !options.version && !options.checkHttps && !options.importSatnogs)
        return {std::nullopt, "no capture file given"};
    return {options, {}};
}

} // namespace orvex::cli
