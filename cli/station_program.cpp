// orvex-decode's own build of RunStationMode: the station modes run in the station program, a
// build of orvex-decode with Qt, SQLite and libpq linked in, installed at ORVEX_STATION_PROGRAM
// relative to this program's folder. Starting it with exec keeps the process, its descriptors and
// its signals, so a caller cannot tell the two programs apart.
#include "cli/exit_status.h"
#include "cli/station_mode.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace orvex::cli {

namespace {

// The station program's path beside this program, as it was installed or built.
std::string StationProgramPath()
{
    std::string self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0)
        return {};
    if (static_cast<std::size_t>(length) >= self.size()) {
        errno = ENAMETOOLONG;
        return {};
    }
    self.resize(static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + ORVEX_STATION_PROGRAM;
}

} // namespace

int RunStationMode(const Options&, const std::vector<std::string>& args, CheckedOutput&, std::ostream& err)
{
    const std::string path = StationProgramPath();
    if (path.empty()) {
        err << kProgram << "cannot find where this program is installed: " << std::strerror(errno) << '\n';
        return kExitFailure;
    }
    std::string name = "orvex-decode";
    std::vector<char*> argv{name.data()};
    std::vector<std::string> copies(args);
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    err << kProgram << "cannot start the station program " << path << ": " << std::strerror(errno) << '\n';
    return kExitFailure;
}

} // namespace orvex::cli
