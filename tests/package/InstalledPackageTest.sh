#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a temporary root, checks that it
# holds the program, its desktop entry, its icon and its manual page, that
# lintian finds no error in it, and that the installed program runs: under a
# private Xvfb its window appears and a click on Sauron sets the disc moving.
set -euo pipefail
build=$1
probe=$build/bench/streicher-probe
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    [ -z "${program_pid:-}" ] || kill "$program_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >/dev/null
deb=$(echo "$work"/out/streicher_*.deb)
[ -f "$deb" ] || fail "cpack made no package"

root=$work/root
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/bin/streicher" ] || fail "no executable usr/bin/streicher"
desktop=$root/usr/share/applications/streicher.desktop
grep -qx 'Exec=streicher' "$desktop" || fail "the desktop entry does not start streicher"
grep -qx 'Icon=streicher' "$desktop" || fail "the desktop entry names no streicher icon"
icon=$root/usr/share/icons/hicolor/32x32/apps/streicher.png
file -b "$icon" | grep -q '^PNG image data, 32 x 32' || fail "the icon is not a 32 x 32 PNG: $(file -b "$icon")"
[ -f "$root/usr/share/man/man1/streicher.1.gz" ] || fail "no manual page"
[ -f "$root/usr/share/doc/streicher/copyright" ] || fail "no copyright file"
dpkg-deb -f "$deb" Depends | grep -q libfltk1.3 || fail "the package does not depend on FLTK"

lintian --fail-on error "$deb" || fail "lintian reports errors"

display=
for number in $(seq 150 199); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then display=:$number; break; fi
done
[ -n "$display" ] || fail "no free display number"
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# The probe reports the first window mapped; the program stays running.
"$probe" launch "$root/usr/bin/streicher" > "$work/launch" &
for _ in $(seq 100); do [ -s "$work/launch" ] && break; sleep 0.05; done
read -r program_pid window startup < "$work/launch" || fail "the installed program mapped no window"
xwininfo -id "$window" | grep -q 'Map State: IsViewable' || fail "the window is not viewable"
xwininfo -id "$window" | grep -q '"Streicher"' || fail "the window is not titled Streicher"
"$probe" watch "$window" 78 34 2 200 || fail "the installed program drew no moving disc"
kill -0 "$program_pid" || fail "the installed program died"
echo "installed program mapped its window after $startup ms and ran"
