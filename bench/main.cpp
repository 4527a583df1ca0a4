// orvex-bench CAPTURE.kss [Google Benchmark flags]: measures reading, decoding and exporting
// one capture side by side with the fastest possible read of the same file.
#include "bench/core_benchmarks.h"
#include "bench/process_benchmarks.h"
#include "bench/process_launcher.h"
#include "bench/summary_reporter.h"
#include "bench/telemetry_benchmarks.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    // Before anything grows: the decoder's peak memory is measured in processes forked from it.
    orvex::bench::ProcessLauncher launcher;
    std::setlocale(LC_ALL, "");
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvex-bench CAPTURE.kss [benchmark flags]\n");
        return 2;
    }
    orvex::bench::BenchContext context;
    context.capturePath = argv[1];
    std::error_code error;
    context.captureBytes = std::filesystem::file_size(context.capturePath, error);
    if (error || context.captureBytes == 0) {
        std::fprintf(stderr, "orvex-bench: cannot use capture '%s': %s\n", context.capturePath.c_str(),
            error ? error.message().c_str() : "empty file");
        return 1;
    }
    const char* temporary = std::getenv("TMPDIR");
    std::string workDir
        = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/orvex-bench.XXXXXX";
    if (::mkdtemp(workDir.data()) == nullptr) {
        std::perror("orvex-bench: cannot create a work folder");
        return 1;
    }
    context.workDir = workDir;

    orvex::bench::RegisterCoreBenchmarks(context);
    orvex::bench::RegisterTelemetryBenchmarks(context);
    orvex::bench::RegisterProcessBenchmarks(context, launcher);
    orvex::bench::SummaryReporter reporter(context);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(context.workDir, error);
    return 0;
}
