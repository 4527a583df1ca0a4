/*
 * Turns the command line into an Options value or into one sentence saying why it is refused. The
 * arguments are read once from left to right: each option is looked up in a table, and its entry
 * writes into a ParseState shared by the whole run. The rules on which options go together are
 * checked only after the last argument, so the order in which options were typed does not matter
 * to them. Throughout, an empty string means accepted, and the first non-empty one ends the
 * parsing.
 */
#include "cli/options.h"

#include "archive/archive_time.h"
#include "station/call_sign.h"

#include <charconv>
#include <string_view>

namespace orvex::cli {

namespace {

// The whole text must be one decimal number: "12x" stops from_chars at the x, so end is not the
// end of the text and it is refused. An empty text, a sign and a number too large for size_t are
// refused as well. 0 is refused because Options::frame uses it for "every frame".
std::optional<std::size_t> ParseFrameNumber(const std::string& text)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0)
        return std::nullopt;
    return value;
}

// The match is exact and case-sensitive, so "TRX" gives nullopt.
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
        // The caller has already checked with IsOption that arg is the name or the name and "=",
        // so the value starts one past the name: for "--frame=12" the name has 7 characters and
        // substr(8) gives "12". "--frame=" gives an empty value and still counts as found.
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (i + 1 == args.size())
        return false;
    // The next argument is taken whatever it looks like, which lets "--log -" and "--location
    // -33.4489,-70.6693" work. Moving i keeps the caller's loop from reading the value again as a
    // file or an option.
    value = args[++i];
    return true;
}

bool IsOption(const std::string& arg, const std::string& name)
{
    // The "=" is part of the prefix so that a longer name does not match a shorter one: "--frames"
    // is not "--frame".
    return arg == name || arg.starts_with(name + "=");
}

std::string TimeError(const std::string& name, const std::string& value)
{
    return name + " takes a date (2026-12-13) or a UTC time (2026-12-13T09:41:42Z or 2026-12-13T09:41:42.093Z), not '"
        + value + "'";
}

// Whether the run writes CSV or JSON, or reads the archive.
bool WritesExportOrArchive(const Options& options)
{
    return options.fromArchive || options.format != OutputFormat::Text;
}

// Whether --frame or --hex, which pick from a capture's text output, were given.
bool PicksFromCapture(const Options& options)
{
    // A frame of 0 means that --frame was not given, since ParseFrameNumber never yields 0.
    return options.frame != 0 || options.writeHex;
}

// Refuses what does not go together with the archive's modes.
std::string ArchiveConflict(const Options& options)
{
    if (options.import) {
        if (WritesExportOrArchive(options))
            return "--import cannot be used with --csv, --json or --archive";
        if (options.live())
            return "--import cannot be used with --connect or --follow";
        if (PicksFromCapture(options))
            return "--frame and --hex work on a capture file, not with --import";
    }
    // --import with --forget is refused here and not in the block above, which names only its
    // other conflicts.
    if (options.forget) {
        if (options.import)
            return "--import and --forget cannot be used together";
        if (WritesExportOrArchive(options))
            return "--forget cannot be used with --csv, --json or --archive";
        if (options.live() || options.share)
            return "--forget cannot be used with --connect, --follow or --share";
        if (PicksFromCapture(options))
            return "--frame and --hex work on a capture file, not with --forget";
    }
    if (options.fromArchive) {
        // Text is the default format, so it means here that neither --csv nor --json was given.
        if (options.format == OutputFormat::Text)
            return "--archive goes with --csv or --json";
        if (!options.capturePaths.empty())
            return "a capture file cannot be given with --archive";
    }
    // These are optionals, so the test is whether a time was given: 1970-01-01, which is 0 ms,
    // still counts as one.
    if ((options.fromMs || options.toMs) && !options.fromArchive && !options.importSatnogs)
        return "--from and --to go with --archive or --import-satnogs";
    // The modes that --db can apply to. A new mode that opens the archive has to be added here, or
    // --db is refused with it.
    const bool usesArchive = options.import || options.forget || options.fromArchive || options.live()
        || options.share || options.importSatnogs;
    if (options.db && !usesArchive)
        return "--db goes with --import, --forget, --archive, --share, --import-satnogs, --connect or --follow";
    // --forget is left out on purpose of this list: it takes receptions out under whatever call
    // sign they were filed, so a call sign would select nothing.
    if (options.station && !(options.import || options.live() || options.share))
        return "--station goes with --import, --share, --connect or --follow";
    if (options.noArchive && !options.live())
        return "--no-archive goes with --connect or --follow";
    // The check before this one has already limited --no-archive to live reception, so this
    // concerns a live run that names an archive and also turns archiving off.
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
        // Pulling from the SatNOGS DB shares --server and --norad-id with --share, but not
        // --location. It is therefore refused on its own here, and the next check lets the other
        // two through.
        if (options.importSatnogs && options.location)
            return "--location goes with --share";
        if (!options.importSatnogs && (options.server || options.noradId || options.location))
            return "--server, --norad-id and --location go with --share";
        return {};
    }
    if (options.import)
        return "--import and --share cannot be used together: --share imports the files it is given";
    if (WritesExportOrArchive(options))
        return "--share cannot be used with --csv, --json or --archive";
    if (PicksFromCapture(options))
        return "--frame and --hex work on a capture file, not with --share";
    if (options.noArchive)
        return "--no-archive and --share cannot be used together: the frames are shared from the archive";
    // --share itself may go with a live mode, where each frame is sent as it is archived; only the
    // dry run is limited to runs without one.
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
    if (WritesExportOrArchive(options))
        return "--import-satnogs cannot be used with --csv, --json or --archive";
    if (!options.capturePaths.empty())
        return "a capture file cannot be given with --import-satnogs";
    if (PicksFromCapture(options))
        return "--frame and --hex work on a capture file, not with --import-satnogs";
    // ArchiveConflict has the same rules for --station and --no-archive, but SatnogsConflict runs
    // first, so these lines give the answer when --import-satnogs is present.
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
    // Tested before the return for runs that are not live, so that --log with a plain capture file
    // is refused and not silently ignored.
    if (options.logPath && !options.connect)
        return "--log goes with --connect only";
    if (!options.live())
        return {};
    if (!options.capturePaths.empty())
        return "a capture file cannot be given with --connect or --follow";
    if (PicksFromCapture(options))
        return "--frame and --hex work on a capture file, not with --connect or --follow";
    if (options.format != OutputFormat::Text)
        return "--csv and --json work on capture files, not with --connect or --follow";
    return {};
}

// Refuses what does not go together with the telemetry exports, or with the text output.
std::string ExportConflict(const Options& options, bool csvAndJson)
{
    // The caller passes this in because Options::format holds only the last one read: after "--csv
    // trx --json" it is Json, and the --csv can no longer be seen there.
    if (csvAndJson)
        return "--csv and --json cannot be given together";
    // --import, --forget and --share keep the Text format yet take several files, so they are
    // excepted. With --csv or --json the format is not Text and the limit does not apply.
    if (options.format == OutputFormat::Text && !options.import && !options.forget && !options.share
        && options.capturePaths.size() > 1)
        return "more than one capture file given (only --csv and --json take several)";
    if (options.format != OutputFormat::Text && PicksFromCapture(options))
        return "--frame and --hex go with the text output, not with --csv or --json";
    return {};
}

// The options that take no value, and what each turns on.
struct Flag
{
    std::string_view name;
    // A pointer to the bool member of Options, so that one line in ReadOption can set the field of
    // whichever flag matched.
    bool Options::*turnsOn;
};
// Only options that set a single bool belong here. --json also sets the output format, so
// ReadOption handles it apart.
constexpr Flag kFlags[] = {
    {"--help", &Options::help},
    {"-h", &Options::help},
    {"--version", &Options::version},
    {"--check-https", &Options::checkHttps},
    {"--hex", &Options::writeHex},
    {"--import", &Options::import},
    {"--forget", &Options::forget},
    {"--archive", &Options::fromArchive},
    {"--no-archive", &Options::noArchive},
    {"--share", &Options::share},
    {"--import-satnogs", &Options::importSatnogs},
    {"--dry-run", &Options::dryRun},
};

// What the arguments read so far gave.
struct ParseState
{
    Options options;
    // csv and json are remembered apart from Options::format, which the later of the two
    // overwrites, so that giving both can be refused.
    bool csv = false;
    bool json = false;
    // --from and --to as given, for the message when they give no time between them.
    std::string fromText;
    std::string toText;
};

// Sets what an option's value says; returns why the value is refused, empty when it is not.
using SetValue = std::string (*)(const std::string& value, ParseState& state);

// Sets --from or --to (name) to the time value gives, and keeps value as given.
std::string SetTime(
    const std::string& name, const std::string& value, std::optional<std::int64_t>& ms, std::string& text)
{
    const auto time = archive::ParseArchiveTime(value);
    // On a refusal neither ms nor text is changed; on success both are set together, so the text
    // always belongs to the time kept.
    if (!time)
        return TimeError(name, value);
    ms = *time;
    text = value;
    return {};
}

// Sets the option (member) to the value as given.
template <auto member> std::string KeepValue(const std::string& value, ParseState& state)
{
    // Works for a std::string member and for an optional one, as both can be assigned a string.
    // Given twice, the last value wins.
    state.options.*member = value;
    return {};
}

// The options that take a value ("--name VALUE" or "--name=VALUE"), with what is said when it is
// missing: after the name at the end of the arguments, or empty where an empty one is no value.
struct ValueOption
{
    std::string_view name;
    std::string_view missing;
    // True for the options stored by KeepValue, which would accept an empty text: "--follow="
    // would leave followPath empty and live() false, as if the option had not been given. Where it
    // is false, the empty text reaches the setter, which words its own refusal.
    bool emptyIsMissing;
    SetValue set;
};
constexpr ValueOption kValueOptions[] = {
    {"--frame", "--frame needs a frame number", false,
        [](const std::string& value, ParseState& state) -> std::string {
            const auto frame = ParseFrameNumber(value);
            if (!frame)
                return "--frame takes a frame number from 1 on, not '" + value + "'";
            state.options.frame = *frame;
            return {};
        }},
    {"--csv", "--csv needs the kind of frame: trx, obc or messages", false,
        [](const std::string& value, ParseState& state) -> std::string {
            const auto kind = ParseCsvKind(value);
            if (!kind)
                return "--csv takes trx, obc or messages, not '" + value + "'";
            // Set together with the format: ParseOptions needs this flag to notice a --json given
            // before or after.
            state.csv = true;
            state.options.format = OutputFormat::Csv;
            state.options.csvKind = *kind;
            return {};
        }},
    {"--connect", "--connect needs HOST:PORT, such as 127.0.0.1:8001", false,
        [](const std::string& value, ParseState& state) -> std::string {
            state.options.connect = ParseHostPort(value);
            if (!state.options.connect)
                return "--connect takes HOST:PORT with a port from 1 to 65535, such as 127.0.0.1:8001 or [::1]:8001, "
                       "not '"
                    + value + "'";
            return {};
        }},
    {"--follow", "--follow needs a capture file", true, KeepValue<&Options::followPath>},
    {"--token-file", "--token-file needs the file that holds the SatNOGS DB API token", true,
        KeepValue<&Options::tokenFile>},
    {"--server", "--server needs the telemetry address, such as https://db.satnogs.org/api/telemetry/", true,
        KeepValue<&Options::server>},
    {"--norad-id", "--norad-id needs the satellite's NORAD catalogue number", false,
        [](const std::string& value, ParseState& state) -> std::string {
            state.options.noradId = share::ParseNoradId(value);
            if (!state.options.noradId)
                return "--norad-id takes a NORAD catalogue number from 1 to 2147483647, not '" + value + "'";
            return {};
        }},
    {"--location", "--location needs LAT,LON in signed decimal degrees, such as -33.4489,-70.6693", false,
        [](const std::string& value, ParseState& state) -> std::string {
            const share::LocationParse location = share::ParseLocation(value);
            // The reason comes from ParseLocation and is passed on as it is, so it has to be a
            // full message for the user.
            if (!location.location)
                return location.error;
            state.options.location = location.location;
            return {};
        }},
    {"--from", "--from needs a time, such as 2026-12-13 or 2026-12-13T09:41:42Z", false,
        [](const std::string& value, ParseState& state) {
            return SetTime("--from", value, state.options.fromMs, state.fromText);
        }},
    {"--to", "--to needs a time, such as 2026-12-13 or 2026-12-13T09:41:42Z", false,
        [](const std::string& value, ParseState& state) {
            return SetTime("--to", value, state.options.toMs, state.toText);
        }},
    {"--db", "--db needs an SQLite file or a postgresql:// URI", true, KeepValue<&Options::db>},
    {"--station", "--station needs a call sign", false,
        [](const std::string& value, ParseState& state) -> std::string {
            // Refused, where a second --db or --log simply replaces the first: frames are filed
            // under the call sign, and a run has only one.
            if (state.options.station)
                return "--station is given twice: a run has one call sign";
            const station::CallSignCheck callSign = station::CheckCallSign(value);
            // An empty call sign, as in "--station=", gets the same words as a missing one; the
            // other faults quote the call sign and add what is wrong with it.
            if (callSign.fault == station::CallSignFault::Empty)
                return "--station needs a call sign";
            if (callSign.fault != station::CallSignFault::None)
                return "--station '" + callSign.callSign + "' " + station::CallSignFaultText(callSign);
            // Stores the call sign as CheckCallSign returned it, not the text that was typed.
            state.options.station = callSign.callSign;
            return {};
        }},
    {"--log", "--log needs a file, or - for no log", true, KeepValue<&Options::logPath>},
};

// Reads the option at args[i], and its value when it takes one (moving i past it); returns why
// it is refused, empty when it is not.
std::string ReadOption(const std::vector<std::string>& args, std::size_t& i, ParseState& state)
{
    const std::string& arg = args[i];
    for (const Flag& flag : kFlags) {
        // Flags must match whole, so "--hex=1" matches nothing here or in the value table and ends
        // as an unknown option.
        if (arg == flag.name) {
            state.options.*flag.turnsOn = true;
            return {};
        }
    }
    if (arg == "--json") {
        state.json = true;
        state.options.format = OutputFormat::Json;
        return {};
    }
    for (const ValueOption& option : kValueOptions) {
        const std::string name(option.name);
        if (!IsOption(arg, name))
            continue;
        std::string value;
        // TakeValue has to run first, as it fills value and may move i. Its false means the
        // arguments ended after the name; an empty value counts as missing only where the table
        // says so, as for "--db=".
        if (!TakeValue(args, i, name, value) || (option.emptyIsMissing && value.empty()))
            return std::string(option.missing);
        return option.set(value, state);
    }
    return "unknown option '" + arg + "'";
}

} // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args)
{
    ParseState state;
    Options& options = state.options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" are taken as file names, like everything after "--".
        // That includes a second "--", because onlyFiles is tested first.
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            options.capturePaths.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (const std::string refused = ReadOption(args, i, state); !refused.empty()) {
            // ReadOption may have moved i on to the option's value, so the loop's own ++i then
            // lands on the argument after it.
            return {std::nullopt, refused};
        }
    }
    // The order of these checks decides which message is given when several rules are broken:
    // "--dry-run --log x" is told about --dry-run, since ShareConflict comes before LiveConflict.
    // Some later checks also rely on earlier ones having returned.
    if (const std::string conflict = SatnogsConflict(options); !conflict.empty())
        return {std::nullopt, conflict};
    if (const std::string conflict = ShareConflict(options); !conflict.empty())
        return {std::nullopt, conflict};
    if (const std::string conflict = ArchiveConflict(options); !conflict.empty())
        return {std::nullopt, conflict};
    if (const std::string conflict = LiveConflict(options); !conflict.empty())
        return {std::nullopt, conflict};
    if (const std::string conflict = ExportConflict(options, state.csv && state.json); !conflict.empty())
        return {std::nullopt, conflict};
    // From inclusive, to exclusive: the same time for both selects nothing either.
    if (options.fromMs && options.toMs && *options.fromMs >= *options.toMs)
        return {std::nullopt,
            "--from " + state.fromText + " is not before --to " + state.toText + ": the range between them is empty"};
    // --import and --forget are absent from this list, so they need at least one file. --share is
    // in it because it can send receptions already pending in the archive without importing
    // anything.
    if (options.capturePaths.empty() && !options.live() && !options.fromArchive && !options.share && !options.help
        && !options.version && !options.checkHttps && !options.importSatnogs)
        return {std::nullopt, "no capture file given"};
    return {options, {}};
}

} // namespace orvex::cli
