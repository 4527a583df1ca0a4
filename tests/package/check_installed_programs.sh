#!/usr/bin/env bash
# Checks the programs as unpacked from the package: they start with the system's libraries alone,
# orvex-decode loads none of the station's libraries (Qt, SQLite, libpq) for a decode, decodes the
# sample exactly as the built one does, and through its station program can make HTTPS requests
# (Qt's OpenSSL backend finds libssl) and import; and both programs report the package's version.
#   check_installed_programs.sh PACKAGE.deb ROOT SAMPLE.kss BUILT_ORVEX_DECODE
set -uo pipefail
deb=$1
root=$2
sample=$3
built=$4
failed=0
version=$(dpkg-deb -f "$deb" Version)

unset LD_LIBRARY_PATH
for program in bin/orvex-decode bin/orvex-decoder libexec/orvex/orvex-decode; do
    missing=$(ldd "$root/usr/$program" | grep 'not found')
    if [ -n "$missing" ]; then
        echo "$program needs libraries the system does not have:"$'\n'"$missing"
        failed=1
    fi
    reported=$("$root/usr/$program" --version 2>/dev/null)
    if [ "$reported" != "${program##*/} $version" ]; then
        echo "$program --version says '$reported', the package's version is $version"
        failed=1
    fi
done
station_libraries=$(readelf -d "$root/usr/bin/orvex-decode" | grep NEEDED | grep -E 'Qt6|libpq|sqlite')
if [ -n "$station_libraries" ]; then
    echo "orvex-decode loads the station's libraries for every decode:"$'\n'"$station_libraries"
    failed=1
fi

installed_output=$("$root/usr/bin/orvex-decode" "$sample") || {
    echo "the installed orvex-decode failed on $sample"
    failed=1
}
built_output=$("$built" "$sample")
if [ -z "$installed_output" ] || [ "$installed_output" != "$built_output" ]; then
    echo "the installed orvex-decode decodes $sample differently from the built one:"
    diff <(printf '%s\n' "$built_output") <(printf '%s\n' "$installed_output") | head -20
    failed=1
fi
https=$("$root/usr/bin/orvex-decode" --check-https 2>&1)
if [ $? -ne 0 ] || [[ "$https" != "HTTPS: TLS through openssl (OpenSSL "* ]]; then
    echo "the installed orvex-decode cannot make HTTPS requests: $https"
    failed=1
fi
archive=$(mktemp -d)
trap 'rm -rf "$archive"' EXIT
imported=$("$root/usr/bin/orvex-decode" --import --station DL1ABC --db "$archive/archive.sqlite" "$sample" 2>&1)
if [ $? -ne 0 ] || [[ "$imported" != "$sample: "*" satellite frames, "*" new" ]]; then
    echo "the installed orvex-decode cannot import into an archive: $imported"
    failed=1
fi
exit $failed
