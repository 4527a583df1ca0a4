#pragma once

#include "cli/checked_output.h"
#include "cli/options.h"

#include <ostream>
#include <string>
#include <vector>

namespace orvex::archive {
class Archive;
}

namespace orvex::cli {

// The archive and call sign a run uses: its options, else the station settings, else the
// default archive and no call sign.
std::string ArchiveLocationOf(const Options& options);
std::string StationOf(const Options& options);

// --import: imports every capture in the order given, one line each on err ("FILE: N satellite
// frames, K new"). A capture that cannot be read is reported and the others are still imported.
// Returns 0, or 1 when a capture could not be read or the archive failed (which ends the run).
int RunImport(const Options& options, std::ostream& err);

// Imports the captures into archive as --import does, with its lines on err; returns whether
// every one could be read. Throws archive::ArchiveError when the archive fails.
bool ImportCaptures(
    archive::Archive& archive, const std::vector<std::string>& paths, const std::string& station, std::ostream& err);

// --csv KIND --archive / --json --archive: writes the archive's frames. Returns 0, or 1 when the
// archive cannot be read; a failed write throws OutputError.
int ExportArchive(const Options& options, CheckedOutput& out, std::ostream& err);

} // namespace orvex::cli
