#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need; skips what is there.
set -euo pipefail

packages=(
    cmake g++ make pkgconf
    clang libclang-rt-dev
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
    qt6-base-dev libqcustomplot-dev libjpeg62-turbo-dev
    xvfb xauth fonts-dejavu-core fonts-dejavu-extra
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
