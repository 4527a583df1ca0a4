#!/usr/bin/env bash
# Checks that the package holds exactly the expected files (no test or tool binaries, no static
# libraries) with the usual modes, and that its control fields are what users expect.
#   check_package_contents.sh PACKAGE.deb EXPECTED_FILES
set -uo pipefail
deb=$1
expected=$2
failed=0

listing=$(dpkg-deb -c "$deb") || exit 1
files=$(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' <<<"$listing" | sort)
if ! difference=$(diff <(grep -v '^#' "$expected" | sort) <(printf '%s\n' "$files")); then
    echo "The package's files differ from $expected (< missing, > unexpected):"$'\n'"$difference"
    failed=1
fi
# Programs rwxr-xr-x, everything else rw-r--r--, all owned by root.
odd_modes=$(awk '$1 !~ /^d/ && !($6 ~ /^\.\/usr\/(bin|libexec\/orvex)\// ? $1 == "-rwxr-xr-x" : $1 == "-rw-r--r--") || $2 != "root/root"' <<<"$listing")
if [ -n "$odd_modes" ]; then
    echo "Files with unusual modes or owners:"$'\n'"$odd_modes"
    failed=1
fi

# field NAME: the control field NAME of the package.
field() { dpkg-deb -f "$deb" "$1"; }
check_field()
{
    if ! grep -qE -- "$2" <<<"$(field "$1")"; then
        echo "Control field $1 is '$(field "$1")', expected to match $2"
        failed=1
    fi
}
check_field Package '^orvex-decoder$'
check_field Section '^hamradio$'
check_field Maintainer '^.+ <.+@.+>$'
check_field Description '^[a-z].+'
check_field Recommends 'fonts-noto-cjk'
# Computed from the programs' libraries: the C++ runtime, Qt and libjpeg at least.
for library in libc6 libstdc\\+\\+6 libqt6widgets6 libjpeg62-turbo; do
    check_field Depends "(^|, )${library} "
done
# Loaded at run time by Qt's OpenSSL backend, for HTTPS: given by hand.
check_field Depends '(^|, )libssl3(,|$| )'
exit $failed
