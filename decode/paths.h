#pragma once

#include <string>

namespace orvex {

// Returns what follows the last slash of a path: the whole path when it has none.
std::string FileNamePart(const std::string& path);

// Returns the export path for a capture: startDir, a slash, and the capture's file name with
// its last extension replaced by ".HEX" (frames.kss gives frames.HEX, a.b.kss gives a.b.HEX,
// a name without a dot gets ".HEX" appended).
std::string HexFileNameFor(const std::string& startDir, const std::string& capturePath);

} // namespace orvex
