#!/usr/bin/env bash
# Configures and builds the project in build/ (extra arguments go to cmake's configure step).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ORVEX_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DORVEX_WERROR=ON "$@" > /dev/null
cmake --build "$build_dir" -j "$(nproc)"
