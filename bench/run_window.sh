#!/usr/bin/env bash
# Builds orvex-bench-window, orvex-plot-bench and orvex-archive-window-bench in build-bench-window/
# (Release) and measures how long a frame takes from a modem on a loopback port to the main
# window, at 100 frames/s. The window is drawn on a virtual X display (xvfb-run) when there is
# one, on Qt's offscreen platform otherwise. Extra arguments go to Google Benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
build_dir=${ORVEX_BENCH_BUILD_DIR:-build-bench-window}

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DORVEX_BUILD_BENCH=ON -DORVEX_BUILD_TESTS=OFF > /dev/null
cmake --build "$build_dir" -j "$(nproc)" --target orvex-bench-window orvex-plot-bench orvex-archive-window-bench

if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$build_dir/bench/orvex-bench-window" "$@"
fi
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec "$build_dir/bench/orvex-bench-window" "$@"
