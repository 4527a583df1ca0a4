#!/usr/bin/env bash
# Checks the bash completion of orvex-decode: it offers the options --help lists, captures whose
# extension is .kss in any letter case and folders, nothing after --frame, --station and the
# sharing settings, the kinds of frame after --csv and SQLite archives after --db.
#   check_bash_completion.sh COMPLETION_SCRIPT ORVEX_DECODE
set -uo pipefail
script=$(realpath "$1")
program=$(realpath "$2")
source "$(dirname "$0")/options_in_help.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir passes
touch pass.kss PASS2.KSS Mixed.Kss notes.txt pass.HEX kss station.sqlite
failed=0

source "$script"
if ! complete -p orvex-decode >/dev/null 2>&1; then
    echo "$script registers no completion for orvex-decode"
    exit 1
fi

# offered WORD...: what the completion offers for the last WORD, sorted, one a line.
offered()
{
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _orvex_decode
    [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort
}

# expect DESCRIPTION EXPECTED ACTUAL
expect()
{
    if [ "$2" != "$3" ]; then
        echo "$1: expected"$'\n'"${2:-(nothing)}"$'\n'"but the completion offers"$'\n'"${3:-(nothing)}"
        failed=1
    fi
}

expect "options after -" "$(options_in_help "$program")" "$(offered -)"
expect "options after --h" "$(options_in_help "$program" | grep '^--h')" "$(offered --h)"
expect "files" "$(printf '%s\n' Mixed.Kss PASS2.KSS pass.kss passes | sort)" "$(offered '')"
expect "files after options" "$(printf '%s\n' pass.kss passes | sort)" "$(offered --hex pass)"
expect "frame number" "" "$(offered --frame '')"
expect "kinds after --csv" "$(printf '%s\n' messages obc trx)" "$(offered --csv '')"
expect "kinds after --csv o" "obc" "$(offered --csv o)"
expect "call sign" "" "$(offered --import --station '')"
for option in --server --norad-id --location; do
    expect "value of $option" "" "$(offered --share "$option" '')"
done
expect "archives after --db" "$(printf '%s\n' passes station.sqlite | sort)" "$(offered --import --db '')"
exit $failed
