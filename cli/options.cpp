#include "cli/options.h"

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

// Returns whether arg is the option name, alone or as "name=value"; value gets what follows it
// (the next argument, which is then used up, or the text after '=').
bool TakeValue(
    const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::optional<std::string>& value)
{
    const std::string& arg = args[i];
    if (arg == name) {
        if (i + 1 < args.size())
            value = args[++i];
        return true;
    }
    if (arg.starts_with(name + "=")) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

// Returns why the options do not go together, or the empty text when they do.
std::string Conflict(const Options& options, bool csvAndJson)
{
    if (csvAndJson)
        return "--csv and --json cannot be given together";
    if (options.format == OutputFormat::Text && options.capturePaths.size() > 1)
        return "more than one capture file given (only --csv and --json take several)";
    if (options.format != OutputFormat::Text && (options.frame != 0 || options.writeHex))
        return "--frame and --hex go with the text output, not with --csv or --json";
    if (options.capturePaths.empty() && !options.help && !options.version)
        return "no capture file given";
    return {};
}

} // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args)
{
    Options options;
    bool onlyFiles = false;
    bool csv = false;
    bool json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::optional<std::string> value;
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            options.capturePaths.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--hex") {
            options.writeHex = true;
        } else if (arg == "--json") {
            json = true;
            options.format = OutputFormat::Json;
        } else if (TakeValue(args, i, "--frame", value)) {
            if (!value)
                return {std::nullopt, "--frame needs a frame number"};
            const auto frame = ParseFrameNumber(*value);
            if (!frame)
                return {std::nullopt, "--frame takes a frame number from 1 on, not '" + *value + "'"};
            options.frame = *frame;
        } else if (TakeValue(args, i, "--csv", value)) {
            if (!value)
                return {std::nullopt, "--csv needs the kind of frame: trx, obc or messages"};
            const auto kind = ParseCsvKind(*value);
            if (!kind)
                return {std::nullopt, "--csv takes trx, obc or messages, not '" + *value + "'"};
            csv = true;
            options.format = OutputFormat::Csv;
            options.csvKind = *kind;
        } else {
            return {std::nullopt, "unknown option '" + arg + "'"};
        }
    }
    if (std::string conflict = Conflict(options, csv && json); !conflict.empty())
        return {std::nullopt, std::move(conflict)};
    return {options, {}};
}

} // namespace orvex::cli
