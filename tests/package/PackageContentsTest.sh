#!/usr/bin/env bash
# Builds the Debian package and unpacks it into the given root, as dpkg would
# install it there; checks that it holds the program, its desktop entry, its
# icon, its manual page and its copyright, and that lintian finds no error.
set -euo pipefail
build=$1
root=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(dirname "$root")/deb
rm -rf "$out" "$root"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(echo "$out"/streicher_*.deb)
[ -f "$deb" ] || fail "cpack made no package"
dpkg-deb -x "$deb" "$root"

[ -x "$root/usr/bin/streicher" ] || fail "no executable usr/bin/streicher"
desktop=$root/usr/share/applications/streicher.desktop
grep -qx 'Exec=streicher' "$desktop" || fail "the desktop entry does not start streicher"
grep -qx 'Icon=streicher' "$desktop" || fail "the desktop entry names no streicher icon"
icon=$root/usr/share/icons/hicolor/32x32/apps/streicher.png
file -b "$icon" | grep -q '^PNG image data, 32 x 32' || fail "the icon is not a 32 x 32 PNG: $(file -b "$icon")"
[ -f "$root/usr/share/man/man1/streicher.1.gz" ] || fail "no manual page"
[ -f "$root/usr/share/doc/streicher/copyright" ] || fail "no copyright file"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libx11-6 libxft2 libfontconfig1; do
    grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done

lintian --fail-on error "$deb" || fail "lintian reports errors"
