#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release), makes the 100 MB capture once into a cache
# folder, loads it into the page cache and runs every benchmark on it. Extra arguments go to
# Google Benchmark (for example --benchmark_filter=open).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
build_dir=${ORVEX_BENCH_BUILD_DIR:-build-bench}
cache_dir=${ORVEX_BENCH_CACHE:-$build_dir/cache}
megabytes=${ORVEX_BENCH_MEGABYTES:-100}
seed=1

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DORVEX_BUILD_BENCH=ON -DORVEX_BUILD_TESTS=OFF \
    -DORVEX_BUILD_UI=OFF > /dev/null
cmake --build "$build_dir" -j "$(nproc)" --target orvex-bench orvex-bench-live orvex-bench-archive orvex-bench-satnogs-pull orvex-decode \
    orvex-make-capture

capture=$cache_dir/capture-seed$seed-${megabytes}MB.kss
if [ ! -s "$capture" ]; then
    mkdir -p "$cache_dir"
    echo "Making $capture"
    "$build_dir/tools/make_capture/orvex-make-capture" --seed "$seed" --megabytes "$megabytes" "$capture.part"
    mv "$capture.part" "$capture"
fi
# Read it once so that every benchmark finds it in the page cache.
cat "$capture" > /dev/null
# Three repetitions: the summary keeps the fastest, as other programs only ever slow a run down.
"$build_dir/bench/orvex-bench" "$capture" --benchmark_repetitions=3 "$@"
# Live reception needs no capture: its burst is made in memory.
"$build_dir/bench/orvex-bench-live" --benchmark_repetitions=3 "$@"
# The pull from the SatNOGS DB makes its rows and its local server itself.
"$build_dir/bench/orvex-bench-satnogs-pull" --benchmark_repetitions=3 "$@"

# The station archive: an archive of a million frames is made once (a ~200 MB capture imported),
# then the imports and the archive's CSV are measured, PostgreSQL on a throw-away server.
million=$cache_dir/archive-1M-frames.sqlite
if [ ! -s "$million" ]; then
    echo "Making $million"
    "$build_dir/tools/make_capture/orvex-make-capture" --seed 7 --megabytes 200 "$cache_dir/million.kss"
    rm -f "$million.part"
    "$build_dir/cli/orvex-decode" --import --station QA1AAA --db "$million.part" "$cache_dir/million.kss"
    rm -f "$cache_dir/million.kss" "$million.part-wal" "$million.part-shm"
    mv "$million.part" "$million"
fi
exec pg_virtualenv -t "$build_dir/bench/orvex-bench-archive" "$capture" "$million" "$@"
