#!/usr/bin/env bash
# Installs what building and running the programs needs (scripts/packages/run.txt), builds the
# programs, and decodes the bundled sample capture: in the desktop program when a display is
# available, in the terminal otherwise, where orvex-decode alone is built. ./test.sh then installs
# and builds the rest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
build_dir=${ORVEX_BUILD_DIR:-build}
sample=samples/orvex-sample.kss
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    scripts/build.sh --programs
    exec "$build_dir/ui/orvex-decoder" "$sample"
fi
scripts/build.sh --decode
exec "$build_dir/cli/orvex-decode" "$sample"
