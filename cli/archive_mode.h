#pragma once

#include "cli/checked_output.h"
#include "cli/options.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace orvex::archive {
class Archive;
}

namespace orvex::cli {

// The archive a run uses: --db, else the station settings' one, else the default archive.
std::string ArchiveLocationOf(const Options& options);
// The call sign a run files its frames under: --station, else the station settings' one; empty
// when neither gives one. Nothing when the stored one cannot be used: a usage error on err then
// says why.
std::optional<std::string> StationOf(const Options& options, std::ostream& err);

// --import: imports every capture in the order given, one line each on err ("FILE: N satellite
// frames, K new"). A capture that cannot be read is reported and the others are still imported.
// Returns 0, 1 when a capture could not be read or the archive failed (which ends the run), or
// 2 without a call sign that can be used (nothing imported).
int RunImport(const Options& options, std::ostream& err);

// Imports the captures into archive as --import does, with its lines on err; returns whether
// every one could be read. Throws archive::ArchiveError when the archive fails.
bool ImportCaptures(
    archive::Archive& archive, const std::vector<std::string>& paths, const std::string& station, std::ostream& err);

// --forget: takes every capture's receptions out of the archive, one line each on err ("FILE: N
// receptions taken out"); a capture that cannot be read, or is none, is reported and the others
// are still taken out. Returns 0, or 1 when a file could not be read or the archive failed.
int RunForget(const Options& options, std::ostream& err);

// --csv KIND --archive / --json --archive: writes the archive's frames. Returns 0, or 1 when the
// archive cannot be read or is not there (nothing is made); a failed write throws OutputError.
int ExportArchive(const Options& options, CheckedOutput& out, std::ostream& err);

} // namespace orvex::cli
