// orvex-bench-archive CAPTURE.kss [Google Benchmark flags]: the station archive on the capture,
// side by side with a plain read of it: import into SQLite, import again, import into PostgreSQL
// by two stations at once (when a server is there: bench/run.sh starts one with pg_virtualenv),
// and `orvex-decode --csv obc --archive` on an archive of a million frames. Prints the goals last.
#include "archive/archive.h"
#include "cli/cli.h"
#include "tools/make_capture/capture_generator.h"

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

using Clock = std::chrono::steady_clock;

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
// Best figure of each benchmark over its repetitions.
std::map<std::string, double> best;

void Keep(const std::string& name, double value)
{
    double& kept = best[name];
    kept = std::max(kept, value);
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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

void PlainRead(benchmark::State& state)
{
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        const auto start = Clock::now();
        std::FILE* file = std::fopen(context.capture.c_str(), "rb");
        while (std::fread(block.data(), 1, block.size(), file) > 0) {
        }
        std::fclose(file);
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        Keep("plain read MB/s", static_cast<double>(context.bytes) / seconds / 1e6);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * context.bytes));
}

void ImportSqlite(benchmark::State& state)
{
    for (auto _ : state) {
        const std::string path = context.workDir + "/import.sqlite";
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
        orvex::archive::Archive archive(path);
        FlushEarlierWrites();
        const auto start = Clock::now();
        archive.importCapture(context.capture, "QA1AAA");
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        Keep("import into SQLite MB/s", static_cast<double>(context.bytes) / seconds / 1e6);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * context.bytes));
}

void ReimportSqlite(benchmark::State& state)
{
    const std::string path = context.workDir + "/reimport.sqlite";
    orvex::archive::Archive archive(path);
    archive.importCapture(context.capture, "QA1AAA");
    for (auto _ : state) {
        const auto start = Clock::now();
        archive.importCapture(context.capture, "QA1AAA");
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        Keep("import again MB/s", static_cast<double>(context.bytes) / seconds / 1e6);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * context.bytes));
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
        const auto start = Clock::now();
        std::thread second([&] { orvex::archive::Archive(uri).importCapture(context.heard, "QB2BBB"); });
        orvex::archive::Archive(uri).importCapture(context.capture, "QA1AAA");
        second.join();
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        Keep("import into PostgreSQL, 2 stations MB/s", 2.0 * static_cast<double>(context.bytes) / seconds / 1e6);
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
        const auto start = Clock::now();
        orvex::cli::RunCli({"--csv", "obc", "--archive", "--db", context.millionArchive}, devNull, err);
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        rows = orvex::archive::Archive(context.millionArchive).frameCount({orvex::FrameKind::Obc, {}, {}});
        Keep("--csv obc --archive rows/s", static_cast<double>(rows) / seconds);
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
        const auto start = Clock::now();
        frames = 0;
        std::uint64_t bytes = 0;
        archive.forEachFrame({}, [&](const orvex::archive::ArchivedFrame& frame) {
            ++frames;
            bytes += frame.bytes.size() + frame.stations.size();
            return true;
        });
        benchmark::DoNotOptimize(bytes);
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        Keep("read every frame, frames/s", static_cast<double>(frames) / seconds);
    }
    state.counters["frames"] = static_cast<double>(frames);
}

void PrintGoals()
{
    struct Goal
    {
        const char* name;
        double bound;
    };
    const Goal goals[] = {
        {"import into SQLite MB/s", 20},
        {"import again MB/s", 200},
        {"import into PostgreSQL, 2 stations MB/s", 10},
        {"--csv obc --archive rows/s", 100000},
    };
    std::printf("\nArchive goals (plain read of the same capture: %.0f MB/s; archive of %llu frames)\n",
        best["plain read MB/s"], static_cast<unsigned long long>(context.millionFrames));
    for (const Goal& goal : goals) {
        const auto found = best.find(goal.name);
        if (found == best.end()) {
            std::printf("%-42s not measured\n", goal.name);
            continue;
        }
        std::printf("%-42s %12.1f  goal %8.0f  %s\n", goal.name, found->second, goal.bound,
            found->second >= goal.bound ? "met" : "MISSED");
    }
    if (const auto read = best.find("read every frame, frames/s"); read != best.end())
        std::printf("%-42s %12.1f  (the window's read, without decoding)\n", read->first.c_str(), read->second);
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

    benchmark::RegisterBenchmark("archive/plain_read", PlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("archive/import_sqlite", ImportSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("archive/import_again_sqlite", ReimportSqlite)->UseManualTime()->Unit(benchmark::kMillisecond);
    if (const char* host = std::getenv("PGHOST"); host && *host) {
        benchmark::RegisterBenchmark("archive/import_postgres_two_stations", ImportPostgresTwoStations)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("archive/read_every_frame", ReadEveryFrame)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("archive/csv_obc_from_archive", CsvObcFromArchive)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGoals();
    std::filesystem::remove_all(work);
    return 0;
}
