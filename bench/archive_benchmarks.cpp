// orvex-bench-archive CAPTURE.kss [Google Benchmark flags]: the station archive on the capture,
// side by side with a plain read of it: import into SQLite, import again, import into PostgreSQL
// by two stations at once (when a server is there: bench/run.sh starts one with pg_virtualenv),
// and `orvex-decode --csv obc --archive` on an archive of a million frames. Prints the goals last.
#include "archive/archive.h"
#include "archive/capture_scan.h"
#include "archive/content_hash.h"
#include "bench/best_figures.h"
#include "cli/cli.h"
#include "tools/capture_generator/capture_generator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace bench = orvex::bench;

struct Context
{
    std::string capture; // the benchmarks' capture
    std::string heard; // the same passes as a second station hears them
    std::uint64_t bytes = 0;
    std::string workDir;
    std::string millionArchive; // an SQLite archive of at least a million frames
    std::uint64_t millionFrames = 0;
};

Context context;

// An import writes hundreds of megabytes, which the kernel goes on writing out for a while after
// it. Each import starts once the disk has them, so that it does not pay for the one before it.
void FlushEarlierWrites()
{
    ::sync();
}

std::string WriteCapture(const std::string& path, const orvex::kiss::GeneratorOptions& options)
{
    const std::string bytes = orvex::kiss::GenerateCapture(options);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Runs a benchmark over the capture: each run() returns the seconds of its timed part, kept as MB/s
// of the capture under name.
template <typename Run> void CaptureRuns(benchmark::State& state, const std::string& name, Run run)
{
    for (auto _ : state) {
        const double seconds = run();
        state.SetIterationTime(seconds);
        bench::Keep(name, static_cast<double>(context.bytes) / seconds / 1e6);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * context.bytes));
}

void PlainRead(benchmark::State& state)
{
    std::vector<char> block(1 << 20);
    CaptureRuns(state, "plain read MB/s", [&block] {
        const auto start = bench::Clock::now();
        std::FILE* file = std::fopen(context.capture.c_str(), "rb");
        while (std::fread(block.data(), 1, block.size(), file) > 0) {
        }
        std::fclose(file);
        return bench::Seconds(start);
    });
}

// What an import does before any database work: the capture read and its satellite frames found,
// timed and hashed. The imports' yardstick: it costs what the machine's CPU and memory cost.
void ScanForImport(benchmark::State& state)
{
    CaptureRuns(state, "scan for import MB/s", [] {
        const auto start = bench::Clock::now();
        unsigned char mix = 0;
        orvex::archive::ScanCapture(context.capture, 0, [&mix](const orvex::ScannedFrame& frame) {
            mix ^= orvex::archive::DigestOf(frame.bytes)[0];
        });
        benchmark::DoNotOptimize(mix);
        return bench::Seconds(start);
    });
}

void ImportSqlite(benchmark::State& state)
{
    CaptureRuns(state, "import into SQLite MB/s", [] {
        const std::string path = context.workDir + "/import.sqlite";
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
        orvex::archive::Archive archive(path);
        FlushEarlierWrites();
        const auto start = bench::Clock::now();
        archive.importCapture(context.capture, "QA1AAA");
        return bench::Seconds(start);
    });
}

void ReimportSqlite(benchmark::State& state)
{
    const std::string path = context.workDir + "/reimport.sqlite";
    orvex::archive::Archive archive(path);
    archive.importCapture(context.capture, "QA1AAA");
    CaptureRuns(state, "import again MB/s", [&archive] {
        const auto start = bench::Clock::now();
        archive.importCapture(context.capture, "QA1AAA");
        return bench::Seconds(start);
    });
}

// Two stations import their captures of the same passes into one server at the same moment.
void ImportPostgresTwoStations(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        const std::string database = "orvex_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++round);
        std::system(("psql -q -c 'CREATE DATABASE " + database + "' >/dev/null").c_str());
        const std::string uri = "postgresql:///" + database;
        { orvex::archive::Archive schema(uri); }
        FlushEarlierWrites();
        const auto start = bench::Clock::now();
        std::thread second([&] { orvex::archive::Archive(uri).importCapture(context.heard, "QB2BBB"); });
        orvex::archive::Archive(uri).importCapture(context.capture, "QA1AAA");
        second.join();
        const double seconds = bench::Seconds(start);
        state.SetIterationTime(seconds);
        bench::Keep(
            "import into PostgreSQL, 2 stations MB/s", 2.0 * static_cast<double>(context.bytes) / seconds / 1e6);
        std::system(("psql -q -c 'DROP DATABASE " + database + "' >/dev/null").c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * context.bytes));
}

void CsvObcFromArchive(benchmark::State& state)
{
    std::uint64_t rows = 0;
    for (auto _ : state) {
        std::ofstream devNull("/dev/null");
        std::ostringstream err;
        const auto start = bench::Clock::now();
        orvex::cli::RunCli({"--csv", "obc", "--archive", "--db", context.millionArchive}, devNull, err);
        const double seconds = bench::Seconds(start);
        state.SetIterationTime(seconds);
        rows = orvex::archive::Archive(context.millionArchive).frameCount({orvex::FrameKind::Obc, {}, {}});
        bench::Keep("--csv obc --archive rows/s", static_cast<double>(rows) / seconds);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// What the Telemetry window reads to open on the archive: every frame, its time, kind, stations
// and bytes, in order; set beside the CSV, it tells what decoding the values costs.
void ReadEveryFrame(benchmark::State& state)
{
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const orvex::archive::Archive archive(context.millionArchive);
        const auto start = bench::Clock::now();
        frames = 0;
        std::uint64_t bytes = 0;
        archive.forEachFrame({}, [&](const orvex::archive::ArchivedFrame& frame) {
            ++frames;
            bytes += frame.bytes.size() + frame.stations.size();
            return true;
        });
        benchmark::DoNotOptimize(bytes);
        const double seconds = bench::Seconds(start);
        state.SetIterationTime(seconds);
        bench::Keep("read every frame, frames/s", static_cast<double>(frames) / seconds);
    }
    state.counters["frames"] = static_cast<double>(frames);
}

// Each goal is a ratio of rates measured in this run: an import against scanning the same capture
// for it (the plain read, a copy from the page cache, says little of an import's CPU), the
// archive's CSV against reading every frame of the same archive. Rates in MB/s or rows/s hold only
// for the machine that made them.
void PrintGoals()
{
    struct Goal
    {
        const char* text;
        const char* measured;
        const char* yardstick;
        double bound; // at most this many times slower than the yardstick
    };
    const Goal goals[] = {
        {"import into SQLite within 70 x the scan", "import into SQLite MB/s", "scan for import MB/s", 70},
        {"import again within 7 x the scan", "import again MB/s", "scan for import MB/s", 7},
        {"PostgreSQL, 2 stations within 140 x", "import into PostgreSQL, 2 stations MB/s", "scan for import MB/s", 140},
        {"CSV row within 10 x a frame's read", "--csv obc --archive rows/s", "read every frame, frames/s", 10},
    };
    std::printf("\nArchive goals (archive of %llu frames)\n", static_cast<unsigned long long>(context.millionFrames));
    for (const auto& [name, value] : bench::best)
        std::printf("%-42s %12.1f\n", name.c_str(), value);
    std::printf("\n");
    for (const Goal& goal : goals) {
        const auto measured = bench::best.find(goal.measured);
        const auto yardstick = bench::best.find(goal.yardstick);
        if (measured == bench::best.end() || yardstick == bench::best.end() || measured->second <= 0) {
            std::printf("%-42s not measured\n", goal.text);
            continue;
        }
        const double times = yardstick->second / measured->second;
        std::printf("%-42s %9.1f x  %s\n", goal.text, times, times <= goal.bound ? "met" : "MISSED");
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvex-bench-archive CAPTURE.kss MILLION-FRAMES.sqlite [benchmark flags]\n");
        return 2;
    }
    context.capture = argv[1];
    context.millionArchive = argv[2];
    context.bytes = std::filesystem::file_size(context.capture);
    std::string work = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") + "/orvex-archive.XXXXXX";
    if (::mkdtemp(work.data()) == nullptr)
        return 1;
    context.workDir = work;
    // The second station: the same passes, its clock 1.5 s fast.
    orvex::kiss::GeneratorOptions heard;
    heard.seed = 1;
    heard.minimumBytes = context.bytes;
    heard.clockOffsetMs = 1500;
    context.heard = WriteCapture(work + "/heard.kss", heard);
    context.millionFrames = orvex::archive::Archive(context.millionArchive).counts().frames;

    bench::RegisterTimed("archive/plain_read", PlainRead);
    bench::RegisterTimed("archive/scan_for_import", ScanForImport);
    bench::RegisterTimedOnce("archive/import_sqlite", ImportSqlite);
    bench::RegisterTimed("archive/import_again_sqlite", ReimportSqlite);
    if (const char* host = std::getenv("PGHOST"); host && *host)
        bench::RegisterTimedOnce("archive/import_postgres_two_stations", ImportPostgresTwoStations);
    bench::RegisterTimedOnce("archive/read_every_frame", ReadEveryFrame);
    bench::RegisterTimedOnce("archive/csv_obc_from_archive", CsvObcFromArchive);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGoals();
    std::filesystem::remove_all(work);
    return 0;
}
