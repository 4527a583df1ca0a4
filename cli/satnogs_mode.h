#pragma once

#include "cli/options.h"

#include <ostream>

namespace orvex::cli {

// --import-satnogs: pulls the satellite's frames from the SatNOGS DB into the archive
// (share/satnogs_pull.h), with the NORAD ID and server of the options over the station settings
// and the token of share::ChooseToken. On a terminal, err shows a progress line (pages and frames
// so far); at the end err says why the pull stopped, if it did, the rows skipped, and
// "SatNOGS DB: N frames, K new". Returns 2 when the NORAD ID, the server or the token is missing
// or unusable (nothing asked), 1 when the token was refused, the server could not be reached or
// kept failing, its answer was no telemetry, the archive failed, or SIGINT or SIGTERM stopped it
// (the pages in are kept), 0 otherwise.
int RunImportSatnogs(const Options& options, std::ostream& err);

} // namespace orvex::cli
