#include "cli/cli.h"
#include "cli/fd_output_buffer.h"
#include "cli/standard_descriptors.h"

#include <clocale>
#include <iostream>
#include <unistd.h>

int main(int argc, char** argv)
{
    orvex::cli::FillClosedStandardDescriptors();
    // Reception times are written in the user's date and time format.
    std::setlocale(LC_ALL, "");
    std::ios::sync_with_stdio(false);
    // Not std::cout: its stream buffer forgets why a write failed.
    orvex::cli::FdOutputBuffer standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return orvex::cli::RunCli(args, out, std::cerr);
}
