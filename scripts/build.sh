#!/usr/bin/env bash
# Configures and builds the project in build/ (or $ORVEX_BUILD_DIR); further arguments go to cmake's
# configure step.
#   scripts/build.sh              everything: the programs, the tools and the test suites
#   scripts/build.sh --programs   orvex-decode, its station program and orvex-decoder only, with what
#                                 they link
#   scripts/build.sh --decode     orvex-decode alone: decoding and exporting captures, no station
#                                 modes, no Qt to compile
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ORVEX_BUILD_DIR:-build}
configure=()
targets=()
if [ "${1:-}" = "--programs" ] || [ "${1:-}" = "--decode" ]; then
    if [ "$1" = "--programs" ]; then
        targets=(--target orvex-decode orvex-decode-station orvex-decoder)
    else
        targets=(--target orvex-decode)
    fi
    shift
    # A new tree leaves out the test suites, whose packages ./run.sh does not install; a tree that
    # has them keeps them. Either way ./test.sh then builds only what is still missing.
    [ -f "$build_dir/CMakeCache.txt" ] || configure=(-DORVEX_BUILD_TESTS=OFF)
else
    configure=(-DORVEX_BUILD_TESTS=ON)
fi
cmake -S . -B "$build_dir" -DORVEX_WERROR=ON "${configure[@]}" "$@" > /dev/null
cmake --build "$build_dir" -j "$(nproc)" "${targets[@]}"
