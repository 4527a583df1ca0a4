#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvex::cli {

struct Options
{
    std::string capturePath;
    // 1-based frame to show alone; 0 shows every frame.
    std::size_t frame = 0;
    bool writeHex = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions
{
    std::optional<Options> options;
    // Why the arguments were refused, when they were.
    std::string error;
};

// Reads the arguments that follow the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

inline constexpr const char* kUsage = "usage: orvex-decode [--frame N] [--hex] FILE.kss\n"
                                      "Decodes the ORVEX satellite's beacon frames in a KISS capture file.\n"
                                      "  --frame N   show frame N only (1 is the first satellite frame)\n"
                                      "  --hex       also write FILE.HEX, the unescaped frames as hex lines,\n"
                                      "              into the current directory\n"
                                      "  --help      show this help\n"
                                      "  --version   show the version\n";

} // namespace orvex::cli
