// Writes a synthetic capture file: the bundled sample by default, or one of at least
// --megabytes megabytes for benchmarks.
#include "tools/make_capture/capture_generator.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    orvex::kiss::GeneratorOptions options;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--megabytes" && i + 1 < argc) {
            options.minimumBytes = std::strtoull(argv[++i], nullptr, 10) * 1000 * 1000;
        } else if (output.empty() && !arg.starts_with("--")) {
            output = arg;
        } else {
            std::cerr << "usage: orvex-make-capture [--seed N] [--megabytes M] OUTPUT.kss\n";
            return 2;
        }
    }
    if (output.empty()) {
        std::cerr << "usage: orvex-make-capture [--seed N] [--megabytes M] OUTPUT.kss\n";
        return 2;
    }
    const std::string capture = orvex::kiss::GenerateCapture(options);
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file.write(capture.data(), static_cast<std::streamsize>(capture.size()));
    file.close();
    if (!file) {
        std::cerr << "orvex-make-capture: cannot write '" << output << "'\n";
        return 1;
    }
    return 0;
}
