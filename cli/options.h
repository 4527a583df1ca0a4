#pragma once

#include "decode/beacon_fields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orvex::cli {

enum class OutputFormat {
    Text, // every frame as the window shows it
    Csv, // the values of one kind of frame over time
    Json, // every frame as a JSON object, one per line
};

struct Options
{
    // One capture for the text output; one or more for CSV and JSON.
    std::vector<std::string> capturePaths;
    // 1-based frame to show alone; 0 shows every frame.
    std::size_t frame = 0;
    bool writeHex = false;
    OutputFormat format = OutputFormat::Text;
    // The kind of frame --csv writes: Trx, Obc or Message.
    FrameKind csvKind = FrameKind::Trx;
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
                                      "       orvex-decode --csv trx|obc|messages FILE.kss [FILE.kss ...]\n"
                                      "       orvex-decode --json FILE.kss [FILE.kss ...]\n"
                                      "Decodes the ORVEX satellite's beacon frames in a KISS capture file.\n"
                                      "  --frame N   show frame N only (1 is the first satellite frame)\n"
                                      "  --hex       also write FILE.HEX, the unescaped frames as hex lines,\n"
                                      "              into the current directory\n"
                                      "  --csv KIND  write the values of every TRX beacon, OBC beacon or message\n"
                                      "              over time as CSV, one row per frame (a first column 'capture'\n"
                                      "              with more than one file)\n"
                                      "  --json      write every satellite frame as JSON Lines, one object per frame\n"
                                      "  --help      show this help\n"
                                      "  --version   show the version\n";

} // namespace orvex::cli
