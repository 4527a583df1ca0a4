#!/usr/bin/env bash
# Builds the Debian package dist/orvex-decoder_VERSION_ARCH.deb: a release build of the two programs
# in build-package/ (or $ORVEX_PACKAGE_BUILD_DIR), installed under /usr, packed by CPack.
# Install it with: sudo apt install ./dist/orvex-decoder_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
build_dir=${ORVEX_PACKAGE_BUILD_DIR:-build-package}

# Debian's usual compiler and linker flags, with every hardening feature.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DORVEX_BUILD_TESTS=OFF -DORVEX_BUILD_TOOLS=OFF -DORVEX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
rm -rf "$build_dir/cpack"
cpack --config "$build_dir/CPackConfig.cmake" -B "$build_dir/cpack"
# One package in dist/, so that the install command's wildcard names one version.
mkdir -p dist
rm -f dist/orvex-decoder_*.deb
for deb in "$build_dir"/cpack/*.deb; do
    cp "$deb" dist/
    echo "dist/$(basename "$deb")"
done
