#!/usr/bin/env bash
# The icon's committed pictures are what res/icon/make makes from its drawing,
# and the Windows icon, as a file and inside each executable given, holds
# every size as a 32-bit image with alpha, the 256 stored as PNG.
# Usage: IconTest.sh SOURCE-DIR [STREICHER.EXE...]
set -euo pipefail
source_dir=$1
shift
fail() { echo "FAIL: $*" >&2; exit 1; }
icon_dir=$source_dir/res/icon

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$icon_dir/make" "$work/made"
(cd "$work/made" && find . -type f) | sort | while read -r picture; do
    cmp -s "$work/made/$picture" "$icon_dir/$picture" ||
        fail "res/icon/${picture#./} differs from what res/icon/make makes of streicher.svg: run it and commit"
done

# Each image of an icon file as "WIDTHxHEIGHT BITS FORMAT", from its directory
# and the first bytes of the image: a PNG or a bitmap's 40-byte header.
images() {  # ico file
    local count entry width height bits offset magic
    count=$(od -An -tu2 -j4 -N2 "$1")
    for ((entry = 0; entry < count; entry++)); do
        read -r width height < <(od -An -tu1 -j $((6 + 16 * entry)) -N2 "$1")
        bits=$(od -An -tu2 -j $((6 + 16 * entry + 6)) -N2 "$1")
        offset=$(od -An -tu4 -j $((6 + 16 * entry + 12)) -N4 "$1")
        magic=$(od -An -tx1 -j "$offset" -N4 "$1" | tr -d ' ')
        case $magic in
            89504e47) magic=png ;;
            28000000) magic=bitmap ;;
        esac
        # A width or height of 0 in the directory stands for 256.
        echo "$((width ? width : 256))x$((height ? height : 256)) $((bits)) $magic"
    done
}
expected="16x16 32 bitmap
20x20 32 bitmap
24x24 32 bitmap
32x32 32 bitmap
40x40 32 bitmap
48x48 32 bitmap
64x64 32 bitmap
256x256 32 png"
[ "$(images "$icon_dir/streicher.ico")" = "$expected" ] ||
    fail "streicher.ico holds $(images "$icon_dir/streicher.ico" | tr '\n' ',') not $(tr '\n' ',' <<<"$expected")"

for exe in "$@"; do
    # The group icon, written out as the icon file it was made from.
    wrestool --extract --type=14 --name=STREICHER --output="$work/exe.ico" "$exe"
    [ "$(images "$work/exe.ico")" = "$expected" ] ||
        fail "$exe's icon holds $(images "$work/exe.ico" | tr '\n' ',') not $(tr '\n' ',' <<<"$expected")"
done
