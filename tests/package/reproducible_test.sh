#!/usr/bin/env bash
# The sources copied to two folders of different names and depths, each
# configured with TOOLCHAIN and built into make_sample_log.exe: the two exes
# must be the same bytes (no link time, no folder names inside).
#   reproducible_test.sh TOOLCHAIN
set -euo pipefail
TOOLCHAIN=$1
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

build_in() {  # FOLDER
  mkdir -p "$1"
  cp -r "$ROOT/CMakeLists.txt" "$ROOT/cmake" "$ROOT/src" "$ROOT/tools" "$1/"
  cmake -S "$1" -B "$1/build" -DCMAKE_TOOLCHAIN_FILE="$1/cmake/${TOOLCHAIN##*/}" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$1/build" --target make_sample_log -j 2 >/dev/null
}
build_in "$WORK/a" &
first=$!
build_in "$WORK/another/folder/b"
wait $first

cmp "$WORK/a/build/make_sample_log.exe" "$WORK/another/folder/b/build/make_sample_log.exe" ||
  { echo "FAIL: two builds of one source differ" >&2; exit 1; }
echo "reproducible: the same $(wc -c <"$WORK/a/build/make_sample_log.exe") bytes"
