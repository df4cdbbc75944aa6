#!/usr/bin/env bash
# Checks a tree the program is installed in, a prefix of `cmake --install` or
# the /usr of the unpacked Debian package: the program, its desktop entry and
# AppStream metadata as their validators judge them, the icon at every size,
# the manual page as man renders it, and the licence.
# Usage: CheckInstalledTree.sh PREFIX SOURCE-DIR [RUNS-FROM]
# RUNS-FROM is the prefix the program runs from once installed (/usr for the
# package unpacked elsewhere); PREFIX itself by default.
set -euo pipefail
prefix=$1
source_dir=$2
runs_from=${3:-$prefix}
fail() { echo "FAIL ($prefix): $*" >&2; exit 1; }
id=io.github.streicher_app.Streicher

[ -x "$prefix/bin/streicher" ] || fail "no executable bin/streicher"

desktop=$prefix/share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop entry $id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
# KWin knows the program by the path of its executable, which Exec names.
grep -qx "Exec=$runs_from/bin/streicher" "$desktop" || fail "the desktop entry does not start $runs_from/bin/streicher"
grep -qx 'Icon=streicher' "$desktop" || fail "the desktop entry names no streicher icon"
# KDE Plasma's KWin hands the pixels beneath the disc only to a program whose entry names its interface.
grep -qx 'X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2' "$desktop" ||
    fail "the desktop entry does not ask for KWin's screenshots"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream metadata $id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metadata"
# The tree as a whole: the metadata's launchable and the desktop entry agree.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the installed tree"

icons=$prefix/share/icons/hicolor
for size in 16 22 24 32 48 64 128 256; do
    icon=$icons/${size}x${size}/apps/streicher.png
    file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "the ${size}x${size} icon is no RGBA PNG of its size: $(file -b "$icon" 2>&1)"
done
file -b "$icons/scalable/apps/streicher.svg" | grep -q '^SVG Scalable Vector Graphics image' ||
    fail "no scalable icon: $(file -b "$icons/scalable/apps/streicher.svg" 2>&1)"

page=$prefix/share/man/man1/streicher.1.gz
[ -f "$page" ] || fail "no manual page"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot render the page"
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"

copyright=$prefix/share/doc/streicher/copyright
[ -f "$copyright" ] || fail "no copyright file"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
# The licence's text there, one space in and "." for an empty line, is LICENSE's own.
licence=$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE")
stated=$(sed -n '/^ Permission is hereby granted/,/^[^ ]/{/^ /p}' "$copyright" | sed 's/^ //; s/^\.$//')
[ "$stated" = "$licence" ] || fail "the licence text in the copyright file differs from LICENSE"
