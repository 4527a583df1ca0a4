#!/usr/bin/env bash
# Installs what is missing, builds, and decodes the bundled sample capture: in the desktop
# program when a display is available, in the terminal otherwise.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
build_dir=${ORVEX_BUILD_DIR:-build}
sample=samples/orvex-sample.kss
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build_dir/ui/orvex-decoder" ]; then
    exec "$build_dir/ui/orvex-decoder" "$sample"
fi
exec "$build_dir/cli/orvex-decode" "$sample"
