#!/usr/bin/env bash
# Installs the build into a prefix of its own with `cmake --install`, as a
# user installs it into ~/.local, and checks what it put there.
# Usage: InstallTest.sh BUILD-DIR PREFIX SOURCE-DIR
set -euo pipefail
build=$1
prefix=$2
source_dir=$3

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
"$source_dir/tests/package/CheckInstalledTree.sh" "$prefix" "$source_dir"
