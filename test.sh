#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   ./test.sh              in build/ (or $ORVEX_BUILD_DIR)
#   ./test.sh --sanitize   the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
#                          in build-asan/ (or $ORVEX_BUILD_DIR-asan), without precompiled headers
#                          and unity builds, so that a source missing an include fails there
set -euo pipefail
cd "$(dirname "$0")"

build_dir=${ORVEX_BUILD_DIR:-build}
configure=()
case "${1:-}" in
"") ;;
--sanitize)
    build_dir="${build_dir%/}-asan"
    configure=(-DORVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_PCH=OFF -DORVEX_UNITY=OFF)
    # Any report fails the test that caused it; leaks are reported when a test program exits.
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ;;
*)
    echo "usage: ./test.sh [--sanitize]" >&2
    exit 2
    ;;
esac

scripts/install-deps.sh test package
ORVEX_BUILD_DIR=$build_dir scripts/build.sh "${configure[@]}"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
