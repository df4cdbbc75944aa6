#!/bin/sh
# Builds the program a second time from the same sources, in another folder
# and at another time, and compares the two: the exe and its debug file must
# be the same bytes.
set -eu
sources=$1 build=$2 toolchain=$3 type=$4 program=$5

rm -rf "$build"
cmake -S "$sources" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE="$type" \
    -DSTREICHER_TESTS=OFF >/dev/null
cmake --build "$build" --target streicher >/dev/null
status=0
for file in "$program" "${program%.exe}.debug"; do
    if ! cmp "$file" "$build/$(basename "$file")"; then
        status=1
    fi
done
rm -rf "$build"
exit $status
