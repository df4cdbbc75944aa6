#!/usr/bin/env bash
# Builds the Debian package and unpacks it into the given root, as dpkg would
# install it there; checks what it installs as any installed tree is checked,
# its dependencies, and that lintian finds neither error nor warning.
# Usage: PackageContentsTest.sh BUILD-DIR ROOT SOURCE-DIR
set -euo pipefail
build=$1
root=$2
source_dir=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(dirname "$root")/deb
rm -rf "$out" "$root"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(echo "$out"/streicher_*.deb)
[ -f "$deb" ] || fail "cpack made no package"
dpkg-deb -x "$deb" "$root"

"$source_dir/tests/package/CheckInstalledTree.sh" "$root/usr" "$source_dir" /usr
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libx11-6 libxft2 libfontconfig1; do
    grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done

lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"
