/*
 * Picks the one station mode to run; the tests go from top to bottom and the first match wins.
 */
#include "cli/station_mode.h"

#include "cli/archive_mode.h"
#include "cli/https_check.h"
#include "cli/live_mode.h"
#include "cli/satnogs_mode.h"
#include "cli/share_mode.h"

namespace orvex::cli {

int RunStationMode(const Options& options, const std::vector<std::string>&, CheckedOutput& out, std::ostream& err)
{
    if (options.checkHttps)
        return RunHttpsCheck(out, err);
    // Stands before share, so that sharing combined with a live source runs live.
    if (options.live())
        return RunLive(options, out, err);
    if (options.share)
        return RunShare(options, out, err);
    if (options.import)
        return RunImport(options, err);
    if (options.forget)
        return RunForget(options, err);
    if (options.importSatnogs)
        return RunImportSatnogs(options, err);
    // Reached when no flag above is set.
    return ExportArchive(options, out, err);
}

} // namespace orvex::cli
