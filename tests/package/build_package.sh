#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree and unpacks it: WORK/orvex-decoder.deb
# and WORK/root/. The other package checks read these.
#   build_package.sh CPACK_CONFIG WORK
set -euo pipefail
config=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cpack --config "$config" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
debs=("$work"/cpack/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    cat "$work/cpack.log"
    echo "cpack made ${#debs[@]} packages, not one"
    exit 1
fi
mv "${debs[0]}" "$work/orvex-decoder.deb"
rm -rf "$work/cpack"
dpkg -x "$work/orvex-decoder.deb" "$work/root"
