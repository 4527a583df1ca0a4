#pragma once

#include "cli/host_port.h"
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
    // Hidden: says whether HTTPS works, for the package's checks.
    bool checkHttps = false;
    // Live modes: receive from a modem's KISS port, or follow a capture another logger writes.
    std::optional<HostPort> connect;
    std::string followPath;
    // --log: the log of --connect; "-" logs nothing; unset logs to the default log.
    std::optional<std::string> logPath;

    bool live() const { return connect.has_value() || !followPath.empty(); }
};

struct ParsedOptions
{
    std::optional<Options> options;
    // Why the arguments were refused, when they were.
    std::string error;
};

// Reads the arguments that follow the program name.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

inline constexpr const char* kUsage
    = "usage: orvex-decode [--frame N] [--hex] FILE.kss\n"
      "       orvex-decode --csv trx|obc|messages FILE.kss [FILE.kss ...]\n"
      "       orvex-decode --json FILE.kss [FILE.kss ...]\n"
      "       orvex-decode --connect HOST:PORT [--log FILE.kss|-]\n"
      "       orvex-decode --follow FILE.kss\n"
      "Decodes the ORVEX satellite's beacon frames in a KISS capture file.\n"
      "  --frame N            show frame N only (1 is the first satellite frame)\n"
      "  --hex                also write FILE.HEX, the unescaped frames as hex lines,\n"
      "                       into the current directory\n"
      "  --csv KIND           write the values of every TRX beacon, OBC beacon or message\n"
      "                       (KIND trx, obc or messages) over time as CSV, one row per frame,\n"
      "                       with a first column 'capture' when more than one file is given\n"
      "  --json               write every satellite frame as JSON Lines, one object per frame\n"
      "  --connect HOST:PORT  receive from a modem's KISS TCP port (Dire Wolf: 127.0.0.1:8001,\n"
      "                       an IPv6 address in brackets: [::1]:8001), show each satellite frame\n"
      "                       as it arrives and log everything received; Ctrl-C ends it\n"
      "  --log FILE.kss       the log of --connect, appended to (default: ORVEX-YYYY-MM-DD.kss\n"
      "                       in the documents folder); --log - logs nothing\n"
      "  --follow FILE.kss    show the capture, then each frame another logger appends to it\n"
      "  --help               show this help\n"
      "  --version            show the version\n";

} // namespace orvex::cli
