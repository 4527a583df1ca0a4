#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvex::bench {

struct ProcessRun
{
    bool ok = false;
    std::string error;
    // Peak resident set size of the process, in bytes.
    std::uint64_t peakBytes = 0;
};

// Starts programs from a small helper process forked before the benchmarks grow.
//
// Linux carries a process's peak memory over fork and exec: a child forked from the benchmark
// program, which holds a loaded 100 MB capture, would report that capture as its own peak. The
// helper is forked while the benchmark program is still small, so what wait4 reports for the
// programs it starts is their own peak.
class ProcessLauncher
{
public:
    // Forks the helper; call it first thing in main().
    ProcessLauncher();
    ~ProcessLauncher();
    ProcessLauncher(const ProcessLauncher&) = delete;
    ProcessLauncher& operator=(const ProcessLauncher&) = delete;

    // Runs argv (argv[0] a path) with its standard output on /dev/null, waits for it and returns
    // its peak memory; a start failure or an exit status other than 0 is an error.
    ProcessRun run(const std::vector<std::string>& argv);

private:
    pid_t helper_ = -1;
    int requests_ = -1;
    int replies_ = -1;
};

} // namespace orvex::bench
