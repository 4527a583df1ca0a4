#include "cli/cli.h"

#include <clocale>
#include <iostream>

int main(int argc, char** argv)
{
    // Reception times are written in the user's date and time format.
    std::setlocale(LC_ALL, "");
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return orvex::cli::RunCli(args, std::cout, std::cerr);
}
