/*
 * Derives file and folder paths from strings and environment variables alone; the file system is
 * not consulted, so a result need not exist.
 */
#include "decode/paths.h"

#include <cstdlib>

namespace orvex {

std::string FileNamePart(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HexFileNameFor(const std::string& startDir, const std::string& capturePath)
{
    std::string name = FileNamePart(capturePath);
    // Searched in the name alone, so a dot in a folder name is not taken for an extension:
    // /a.b/frames gives frames.HEX.
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    name += ".HEX";
    if (startDir.empty() || startDir.back() == '/')
        return startDir + name;
    return startDir + '/' + name;
}

std::string XdgBaseDir(const char* variable, const std::string& underHome)
{
    const char* base = std::getenv(variable);
    if (base && base[0] == '/')
        return base;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : ".") + "/" + underHome;
}

} // namespace orvex
