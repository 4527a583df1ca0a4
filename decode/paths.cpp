/*
 * Derives an export's path from a capture's path by text work alone: the last slash and the last
 * dot decide, and the file system is not consulted.
 */
#include "decode/paths.h"

namespace orvex {

std::string FileNamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HexFileNameFor(const std::string& startDir, const std::string& capturePath)
{
    std::string name = FileNamePart(capturePath);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    name += ".HEX";
    if (startDir.empty() || startDir.back() == '/')
        return startDir + name;
    return startDir + '/' + name;
}

} // namespace orvex
