#!/usr/bin/env bash
# Checks a manual page against its program: mandoc and man render it without a word of complaint,
# and its OPTIONS section names every option the program's --help lists.
#   check_manual_page.sh PROGRAM PAGE.1.gz
set -uo pipefail
program=$1
page=$2
source "$(dirname "$0")/options_in_help.sh"
failed=0

lint=$(mandoc -Tlint -W style "$page" 2>&1)
if [ -n "$lint" ]; then
    echo "mandoc -Tlint reports on $page:"$'\n'"$lint"
    failed=1
fi
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
    echo "man --warnings reports on $page:"$'\n'"$warnings"
    failed=1
fi

# The OPTIONS section as rendered, wide enough that no option is broken across lines.
section=$(mandoc -Tascii -O width=400 "$page" | col -b | awk '/^[A-Z][A-Z ]*$/ { inside = ($0 == "OPTIONS"); next } inside')
if [ -z "$section" ]; then
    echo "$page has no OPTIONS section"
    failed=1
fi
options=$(options_in_help "$program")
if [ -z "$options" ]; then
    echo "$program --help lists no options"
    failed=1
fi
for option in $options; do
    if ! grep -qE -- "(^|[^[:alnum:]-])${option}([^[:alnum:]-]|$)" <<<"$section"; then
        echo "$page does not describe $option, which $program --help lists"
        failed=1
    fi
done
exit $failed
