#pragma once

#include <string>

namespace orvex {

// Returns what follows the last slash of a path: the whole path when it has none.
std::string FileNamePart(const std::string& path);

// Returns the export path for a capture: startDir, a slash, and the capture's file name with
// its last extension replaced by ".HEX" (frames.kss gives frames.HEX, a.b.kss gives a.b.HEX,
// a name without a dot gets ".HEX" appended).
std::string HexFileNameFor(const std::string& startDir, const std::string& capturePath);

// Returns a base folder by the XDG rules: $variable when it is an absolute path (a relative one is
// ignored), else the home folder ($HOME, "." when unset) with underHome after a slash:
// XdgBaseDir("XDG_DATA_HOME", ".local/share") gives "/home/me/.local/share".
std::string XdgBaseDir(const char* variable, const std::string& underHome);

} // namespace orvex
