#!/usr/bin/env bash
# Installs what building and running the programs needs (scripts/packages/run.txt), builds the two
# programs only, and decodes the bundled sample capture: in the desktop program when a display is
# available, in the terminal otherwise. ./test.sh then installs and builds the rest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh --programs
build_dir=${ORVEX_BUILD_DIR:-build}
sample=samples/orvex-sample.kss
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build_dir/ui/orvex-decoder" ]; then
    exec "$build_dir/ui/orvex-decoder" "$sample"
fi
exec "$build_dir/cli/orvex-decode" "$sample"
