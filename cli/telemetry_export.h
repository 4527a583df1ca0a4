#pragma once

#include "cli/checked_output.h"
#include "cli/options.h"

#include <ostream>

namespace orvex::cli {

// Writes the telemetry of every capture of options, in the order given, as --csv or --json asks.
// A capture that cannot be read is reported on err as the text output reports it and the others
// are still written; returns false when that happened. A failed write throws OutputError.
bool ExportTelemetry(const Options& options, CheckedOutput& out, std::ostream& err);

} // namespace orvex::cli
