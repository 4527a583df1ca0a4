#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz/, then runs each target for SECONDS seconds, one after the other, starting from
# the committed seed corpus. Inputs that crash or break an invariant are kept in fuzz/crashes/;
# new corpus entries collect in fuzz/work/ (not committed). Further arguments go to libFuzzer,
# e.g. fuzz/run.sh 1800 -runs=10000000. Exits 1 when a target failed.
#   fuzz/run.sh 60
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
    echo "usage: fuzz/run.sh SECONDS [libFuzzer options...]" >&2
    exit 2
fi
seconds=$1
shift

scripts/install-deps.sh fuzz
build_dir=${ORVEX_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_FUZZ=ON > /dev/null
cmake --build "$build_dir" -j "$(nproc)" --target capture_fuzzer integer_fuzzer hex_export_fuzzer \
    stream_splitter_fuzzer

# AddressSanitizer sets freed memory aside (its quarantine) so that a use after free is caught;
# by default up to 256 MB, and with that much nearly every allocation takes memory not touched
# for hundreds of inputs, a fresh page or one long out of the cache. One input of the capture fuzzer allocates
# some 80 KB, so 16 MB still holds everything freed during an input and the 200 inputs before it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}

mkdir -p fuzz/crashes
failed=()
for entry in capture_fuzzer:capture integer_fuzzer:integer hex_export_fuzzer:capture stream_splitter_fuzzer:stream; do
    target=${entry%%:*}
    corpus=${entry#*:}
    work=fuzz/work/$target
    mkdir -p "$work"
    dictionary=()
    case $corpus in capture | stream) dictionary=(-dict=fuzz/capture.dict) ;; esac
    echo "== $target: $seconds s"
    if ! "$build_dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="fuzz/crashes/$target-" "${dictionary[@]}" "$@" "$work" "fuzz/corpus/$corpus"; then
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz/run.sh: failed: ${failed[*]}; the inputs are in fuzz/crashes/" >&2
    exit 1
fi
