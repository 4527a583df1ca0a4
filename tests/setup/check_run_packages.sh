#!/usr/bin/env bash
# Checks what ./run.sh's install step asks the package manager for: nothing that only the tests,
# the package, the fuzzers or the benchmarks need, and every package of a library the built
# programs load. The package manager is replaced by a recorder that finds nothing installed.
#   check_run_packages.sh SOURCE_DIR PROGRAM...
set -uo pipefail
source_dir=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The recorder: dpkg-query knows no package, apt-get and sudo write down what they are asked.
mkdir "$work/bin"
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\necho "$@" >> "%s/apt-get.calls"\n' "$work" > "$work/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' > "$work/bin/sudo"
chmod +x "$work/bin/"*
install_step=$(grep -m1 'install-deps.sh' "$source_dir/run.sh")
(cd "$source_dir" && PATH="$work/bin:$PATH" eval "$install_step") > /dev/null || {
    echo "run.sh's install step ($install_step) failed"
    exit 1
}
asked=$(grep '^install' "$work/apt-get.calls" | tr ' ' '\n' | grep -v '^-' | grep -v '^install$' | sort -u)
failed=0

# Names a list holds, comments left out.
list() { sed 's/#.*//' "$source_dir/scripts/packages/$1.txt" | tr ' ' '\n' | grep -v '^$' | sort -u; }
for purpose in test package fuzz bench; do
    for package in $(comm -23 <(list "$purpose") <(list run)); do
        if grep -qx "$package" <<< "$asked"; then
            echo "run.sh asks for $package, which only $purpose needs"
            failed=1
        fi
    done
done

# Every package the asked ones bring along, and the package of every library the programs load.
brought=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances $asked 2>/dev/null | grep -v '^ ' | sed 's/:.*//' | sort -u)
for library in $(ldd "$@" | awk '/=> \// { print $3 }' | sort -u); do
    real=$(realpath "$library")
    # dpkg knows a merged-/usr library under either path.
    owner=$(dpkg -S "$real" 2>/dev/null || dpkg -S "${real#/usr}" 2>/dev/null || dpkg -S "$library" 2>/dev/null)
    package=${owner%%:*}
    if [ -z "$package" ]; then
        echo "no package holds $library"
        failed=1
    elif ! grep -qx "$package" <<< "$brought"; then
        echo "the programs load $library from $package, which run.sh does not install"
        failed=1
    fi
done
exit $failed
