#pragma once

#include "cli/host_port.h"
#include "decode/beacon_fields.h"
#include "share/share_settings.h"

#include <cstddef>
#include <cstdint>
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

    // --import: put the captures into the station archive instead of decoding them.
    bool import = false;
    // --forget: take the captures' receptions out of the station archive.
    bool forget = false;
    // --archive: --csv or --json read the archive instead of capture files.
    bool fromArchive = false;
    // --from / --to: the time range of --archive and --import-satnogs, ms since 1970 UTC (from
    // inclusive, to exclusive).
    std::optional<std::int64_t> fromMs;
    std::optional<std::int64_t> toMs;
    // --db: the archive (a path or a PostgreSQL URI); unset: the station settings' archive.
    std::optional<std::string> db;
    // --station: the call sign of --import and live reception; unset: the station settings' one.
    std::optional<std::string> station;
    // --no-archive: live reception does not archive its frames.
    bool noArchive = false;

    // --share: send the station's pending receptions to the SatNOGS DB, after importing the
    // captures given; with --connect or --follow, each frame as it is archived.
    bool share = false;
    // --dry-run: --share prints each form it would send, and sends nothing.
    bool dryRun = false;
    // --server, --norad-id, --location: over the station settings' values, for one run.
    std::optional<std::string> server;
    std::optional<std::uint32_t> noradId;
    std::optional<share::StationLocation> location;

    // --import-satnogs: pull the satellite's frames from the SatNOGS DB into the archive.
    bool importSatnogs = false;
    // --token-file: the file holding the SatNOGS DB API token.
    std::optional<std::string> tokenFile;

    bool live() const { return connect.has_value() || !followPath.empty(); }
    // Live reception, the archive, sharing, pulling or the HTTPS check: the modes that need Qt, SQLite and
    // libpq. Decoding and exporting captures needs none of them.
    bool stationMode() const
    {
        return checkHttps || live() || share || import || forget || fromArchive || importSatnogs;
    }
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
      "       orvex-decode --import [--station CALL] [--db DB] FILE.kss...\n"
      "       orvex-decode --forget [--db DB] FILE.kss...\n"
      "       orvex-decode --csv trx|obc|messages --archive [--from TIME] [--to TIME] [--db DB]\n"
      "       orvex-decode --json --archive [--from TIME] [--to TIME] [--db DB]\n"
      "       orvex-decode --share [--dry-run] [--db DB] [--server URL] [--norad-id N] [--station CALL]\n"
      "                            [--location LAT,LON] [FILE.kss...]\n"
      "       orvex-decode --import-satnogs [--db DB] [--norad-id N] [--server URL] [--token-file FILE]\n"
      "                                    [--from TIME] [--to TIME]\n"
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
      "  --import             put the captures' satellite frames into the station archive;\n"
      "                       importing again adds nothing, a grown capture only its new frames\n"
      "  --forget             take the receptions that importing the captures added out of the\n"
      "                       station archive, under whatever call sign they were filed, so that\n"
      "                       importing them again files them anew; what was shared stays known\n"
      "  --archive            --csv and --json read the station archive: one row per frame,\n"
      "                       with the stations that received it\n"
      "  --from TIME          --archive and --import-satnogs from this time on (2026-12-13,\n"
      "                       2026-12-13T09:41:42Z or 2026-12-13T09:41:42.093Z, UTC)\n"
      "  --to TIME            --archive and --import-satnogs up to this time, not included\n"
      "  --db DB              the archive: an SQLite file or a postgresql:// URI (default: the\n"
      "                       station settings' archive, else ~/.local/share/orvex/archive.sqlite)\n"
      "  --station CALL       the call sign that --import and live reception file frames under,\n"
      "                       and whose receptions --share sends (default: the station\n"
      "                       settings' call sign)\n"
      "  --no-archive         live reception does not put its frames into the archive\n"
      "  --share              send the station's receptions to the SatNOGS DB, each once, oldest\n"
      "                       first, with their reception times: the FILEs are imported first;\n"
      "                       with --connect or --follow, each frame as it is received\n"
      "  --dry-run            --share prints the form of each frame it would send, sends nothing\n"
      "  --import-satnogs     put the satellite's frames that every station sent to the SatNOGS DB\n"
      "                       into the archive, merged with the station's own; a later run\n"
      "                       goes on from two days before the newest frame it got\n"
      "  --token-file FILE    the file holding your SatNOGS DB API token (default: the variable\n"
      "                       SATNOGS_DB_TOKEN, else ~/.config/orvex/satnogs-db-token); the\n"
      "                       token is on your SatNOGS DB profile page\n"
      "  --server URL         the SatNOGS DB's telemetry address (default: the station settings'\n"
      "                       server, else https://db.satnogs.org/api/telemetry/)\n"
      "  --norad-id N         the satellite's NORAD ID (default: the station settings' one)\n"
      "  --location LAT,LON   the station's location in signed decimal degrees, such as\n"
      "                       -33.4489,-70.6693 (default: the station settings' one)\n"
      "  --help               show this help\n"
      "  --version            show the version\n";

} // namespace orvex::cli
