/*
 * Prints usage problems one per line, then a single hint, and returns the usage status for the
 * caller to pass on.
 */
#include "cli/usage_error.h"

#include "cli/exit_status.h"

namespace orvex::cli {

int UsageError(std::ostream& err, const std::string& problem)
{
    return UsageError(err, std::vector<std::string>{problem});
}

int UsageError(std::ostream& err, const std::vector<std::string>& problems)
{
    for (const std::string& problem : problems)
        err << kProgram << problem << '\n';
    err << kTryHelp << '\n';
    err.flush();
    return kExitUsage;
}

} // namespace orvex::cli
