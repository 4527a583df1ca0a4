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

} // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args)
{
    Options options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            if (!options.capturePath.empty())
                return {std::nullopt, "more than one capture file given"};
            options.capturePath = arg;
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--hex") {
            options.writeHex = true;
        } else if (arg == "--frame" || arg.starts_with("--frame=")) {
            std::string value;
            if (arg == "--frame") {
                if (i + 1 == args.size())
                    return {std::nullopt, "--frame needs a frame number"};
                value = args[++i];
            } else {
                value = arg.substr(std::string("--frame=").size());
            }
            const auto frame = ParseFrameNumber(value);
            if (!frame)
                return {std::nullopt, "--frame takes a frame number from 1 on, not '" + value + "'"};
            options.frame = *frame;
        } else {
            return {std::nullopt, "unknown option '" + arg + "'"};
        }
    }
    if (options.capturePath.empty() && !options.help && !options.version)
        return {std::nullopt, "no capture file given"};
    return {options, {}};
}

} // namespace orvex::cli
