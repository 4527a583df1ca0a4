#!/usr/bin/env bash
# Installs the Debian packages that the given purposes need, skipping what is there. Each purpose
# has its list in scripts/packages/PURPOSE.txt; run.txt (building and running the programs) is
# always included.
#   scripts/install-deps.sh                 the programs only (./run.sh)
#   scripts/install-deps.sh test package    what ./test.sh needs
set -euo pipefail
lists=$(cd "$(dirname "$0")/packages" && pwd)

purposes=(run "$@")
packages=()
for purpose in "${purposes[@]}"; do
    list=$lists/$purpose.txt
    if [ ! -f "$list" ]; then
        echo "install-deps.sh: no package list for '$purpose' ($list)" >&2
        exit 2
    fi
    # One or more names a line; '#' starts a comment.
    read -r -a names <<< "$(sed 's/#.*//' "$list" | tr '\n' ' ')"
    packages+=("${names[@]}")
done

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
