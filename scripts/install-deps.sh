#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need; skips what is there.
set -euo pipefail

packages=(
    cmake g++ make pkgconf
    clang libclang-rt-dev
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
    qt6-base-dev libqcustomplot-dev libjpeg62-turbo-dev
    # The station archive: SQLite and PostgreSQL's client library, and XXH3 for its digests; the
    # tests start a real PostgreSQL server (pg_virtualenv, from postgresql-common).
    libsqlite3-dev libpq-dev libxxhash-dev postgresql
    direwolf sox
    xvfb xauth fonts-dejavu-core fonts-dejavu-extra
    # Reception times are shown in the user's locale: the tests check them in Japanese, Chinese,
    # Korean, Arabic, Thai, Russian, German and English, and in EUC-JP and ISO-8859-1; the window
    # needs a font with the Chinese, Japanese and Korean characters.
    locales-all fonts-noto-cjk
    dpkg-dev file lintian desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
    man-db mandoc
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
