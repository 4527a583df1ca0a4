// Writes a synthetic capture file: the bundled sample by default, or one of at least
// --megabytes megabytes for benchmarks; --start, --passes, --clock-offset-ms and --miss-every
// make a station's daily captures (two stations: the same seed and start, their own offsets).
#include "archive/archive_time.h"
#include "tools/capture_generator/capture_generator.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const char* const kUsage = "usage: orvex-make-capture [--seed N] [--megabytes M] [--start DATE] [--passes N]\n"
                           "                          [--clock-offset-ms MS] [--miss-every N] OUTPUT.kss\n";

} // namespace

int main(int argc, char** argv)
{
    orvex::kiss::GeneratorOptions options;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, fails this test and those below and ends in the
        // usage message. The value is taken with ++i whatever it looks like, so an offset of -500
        // is not mistaken for an option.
        if (arg == "--seed" && i + 1 < argc) {
            options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--start" && i + 1 < argc) {
            const auto start = orvex::archive::ParseArchiveTime(argv[++i]);
            // A time before 1970 is refused because firstPassMs is unsigned and would wrap to a
            // huge value.
            if (!start || *start < 0) {
                std::cerr << "orvex-make-capture: --start takes 2026-12-13 or 2026-12-13T09:41:07Z\n";
                return 2;
            }
            options.firstPassMs = static_cast<std::uint64_t>(*start);
        } else if (arg == "--passes" && i + 1 < argc) {
            options.passes = std::atoi(argv[++i]);
        } else if (arg == "--clock-offset-ms" && i + 1 < argc) {
            options.clockOffsetMs = std::strtoll(argv[++i], nullptr, 10);
        } else if (arg == "--miss-every" && i + 1 < argc) {
            options.missEvery = std::atoi(argv[++i]);
        } else if (arg == "--megabytes" && i + 1 < argc) {
            // Decimal megabytes: 3 asks for at least 3,000,000 bytes. The number of passes still
            // holds as a minimum too.
            options.minimumBytes = std::strtoull(argv[++i], nullptr, 10) * 1000 * 1000;
        } else if (output.empty() && !arg.starts_with("--")) {
            output = arg;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (output.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    // Made in full before the file is opened, so wrong arguments never empty an existing file.
    const std::string capture = orvex::kiss::GenerateCapture(options);
    // Binary mode keeps bytes of value 0x0A from being expanded to line ends on Windows.
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    file.write(capture.data(), static_cast<std::streamsize>(capture.size()));
    // Closing flushes the last bytes, so the test after it also catches a write that fails only
    // then, as on a full disk.
    file.close();
    if (!file) {
        std::cerr << "orvex-make-capture: cannot write '" << output << "'\n";
        return 1;
    }
    return 0;
}
