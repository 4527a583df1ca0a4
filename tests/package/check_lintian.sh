#!/usr/bin/env bash
# Runs lintian on the package: errors fail, warnings and notes are shown.
#   check_lintian.sh PACKAGE.deb
set -uo pipefail
report=$(lintian --info --fail-on error "$1" 2>&1)
status=$?
printf '%s\n' "$report" | grep -v 'running with root privileges'
exit $status
