#!/usr/bin/env bash
# The benchmarks (not tests): the category recount, the overview strip's pass
# and the block search without a match against a plain pass over the records,
# natively; opening a 1 GiB log with the real program code, a full repaint of
# the block map, and the real program's start to its visible main window and
# its repaints while it runs, under Wine, in the 32-bit and the 64-bit build.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" >/dev/null
cmake -S "$ROOT" -B "$BUILD/bench" -DCMAKE_BUILD_TYPE=Release -DVARARUVIDO_SANITIZE=OFF -DVARARUVIDO_BENCH=ON \
  -DBUILD_TESTING=OFF -DVARARUVIDO_TEST_PREFIX=bench >/dev/null
cmake --build "$BUILD/bench" -j "$(nproc)" --target vararuvido_bench make_sample_log >/dev/null

"$BUILD/bench/vararuvido_bench"

LOG=$BUILD/bench-1gib.bin
# 2^26 records of 16 bytes plus the header: just over 1 GiB.
[ -f "$LOG" ] || "$BUILD/bench/make_sample_log" "$LOG" --records 67108864
. "$ROOT/tools/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "$BUILD/wineprefix"
for tree in win32 win64; do
  printf '%s: ' "$tree"
  wine "$BUILD/$tree/open_bench.exe" "$(winepath -w "$LOG")" 5
done
for tree in win32 win64; do
  printf '%s: ' "$tree"
  wine "$BUILD/$tree/paint_bench.exe" 301
done
for tree in win32 win64; do
  echo "$tree, the real program:"
  VARARUVIDO_EXE=$BUILD/$tree/vararuvido.exe wine "$BUILD/$tree/start_bench.exe" "$(winepath -w "$LOG")" 5
done
