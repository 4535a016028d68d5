#!/usr/bin/env bash
# The benchmarks (not tests): the category recount, the overview strip's pass
# and the block search without a match (on one thread and on every core)
# against a plain pass over the records, natively, zelkstat's commands as
# whole processes against processes that map and sum the same logs, and the difference of two scans against a plain pass over both; opening a 1 GiB log with the real program code, a full repaint of
# the block map, and the real program's start to its visible main window and
# its repaints while it runs, and its following of a growing log, under
# Wine, in the 32-bit and the 64-bit build;
# zelkscan's scan of a fast disk against dd's read of it.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" bench release win32 win64 >/dev/null

"$BUILD/bench/vararuvido_bench"
"$BUILD/bench/open_pass_bench"
"$BUILD/bench/zelkstat_bench"
"$BUILD/bench/difference_bench"

# zelkstat summary of the largest log: 4 GiB - 12 bytes, sparse (a 4-byte
# header, 2^28 - 1 records of zeros). Its time, and the peak of its anonymous
# resident memory, which is what it uses beyond the mapped file's pages.
BIG=$BUILD/bench-4gib-12.bin
if [ ! -f "$BIG" ]; then
  printf '\004\000\000\000' >"$BIG"
  truncate -s $((4 * 1024 * 1024 * 1024 - 12)) "$BIG"
fi
start=$(date +%s.%N)
"$BUILD/release/zelkstat" summary --format csv "$BIG" >/dev/null &
pid=$!
peak=0
while kill -0 "$pid" 2>/dev/null; do
  anon=$(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$anon" ] && [ "$anon" -gt "$peak" ] && peak=$anon
  sleep 0.01
done
wait "$pid"
end=$(date +%s.%N)
printf 'zelkstat summary of a sparse log of 4 GiB - 12 bytes: %.2f s, peak memory beyond the mapping %d KiB (goal < 65536 KiB)\n' \
  "$(awk "BEGIN { print $end - $start }")" "$peak"

LOG=$BUILD/bench-1gib.bin
# 2^26 records of 16 bytes plus the header: just over 1 GiB.
[ -f "$LOG" ] || "$BUILD/release/make_sample_log" "$LOG" --records 67108864
SMALL=$BUILD/bench-1000.bin
[ -f "$SMALL" ] || "$BUILD/release/make_sample_log" "$SMALL" --records 1000

# Whole processes on the log from the page cache, best of five: zelkstat
# summary against a process that maps the file and sums its times on as many threads.
best_time() {  # command...: the least wall time of five runs, in seconds
  local best=
  "$@" >/dev/null  # into the page cache
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N)
    best=$(awk -v b="$best" -v t="$(awk "BEGIN { print $end - $start }")" 'BEGIN { print (b == "" || t < b) ? t : b }')
  done
  echo "$best"
}
summary=$(best_time "$BUILD/release/zelkstat" summary "$LOG")
plain=$(best_time "$BUILD/bench/map_sum" "$LOG")
printf 'zelkstat summary of 2^26 records as a whole process on %s threads: %.3f s, mapping and summing %.3f s: %.2f (goal <= 1.5)\n' \
  "${ZELK_THREADS:-$(nproc)}" "$summary" "$plain" "$(awk "BEGIN { print $summary / $plain }")"
# zelkstat's summary, map, compare (a rescan, unrelated logs), slow, report and
# the summary of a log of 2^20 records as
# whole processes against plain passes over the logs they read, interleaved.
RESCAN=$BUILD/bench-1gib-rescan.bin
OTHER=$BUILD/bench-1gib-other.bin
[ -f "$RESCAN" ] || "$BUILD/release/make_sample_log" "$RESCAN" --records 67108864 --rescan
[ -f "$OTHER" ] || "$BUILD/release/make_sample_log" "$OTHER" --records 67108864 --seed 2
"$ROOT/tools/bench/process_ratios.sh" "$BUILD/release/zelkstat" "$BUILD/bench/map_sum" "$LOG" "$RESCAN" "$OTHER"
. "$ROOT/tools/wine-session.sh"
trap wine_session_stop EXIT
# A display that holds the paint benchmark's 1920 x 1080 map.
WINE_SESSION_SCREEN=${WINE_SESSION_SCREEN:-2048x1536x24} wine_session_start "$BUILD/wineprefix"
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
  VARARUVIDO_EXE=$BUILD/$tree/vararuvido.exe wine "$BUILD/$tree/start_bench.exe" "$(winepath -w "$LOG")" 5 \
    "$(winepath -w "$SMALL")"
  echo "  (pass threads: ${ZELK_THREADS:-$(nproc)})"
done

# A log that grows while the real program shows it: a record's way to the
# total that counts it, and the program's processor time while it follows.
for tree in win32 win64; do
  echo "$tree, a growing log:"
  "$ROOT/tools/bench/follow_bench.sh" "$BUILD/$tree/follow_bench.exe" "$BUILD/$tree/vararuvido.exe" |
    sed 's/^/  /'
done

# zelkscan against dd on a fast loop device, its memory, and its times on
# the slow rig (as root: loop devices and FUSE).
if [ "$(id -u)" = 0 ]; then
  "$ROOT/tools/bench/zelkscan_bench.sh" "$BUILD/release/zelkscan"
else
  echo "zelkscan's benchmarks need root (loop devices, FUSE): left out"
fi

# A slow medium: the logs on a FUSE mount that reads 40 MB/s (Debian's fuse3
# and python3-fusepy); a 256 MiB log against a 1,000-record one, and its
# pass against cat reading the file through the same mount.
MEDIUM=$(mktemp -d)
mkdir -p "$MEDIUM/src" "$MEDIUM/mnt"
"$BUILD/release/make_sample_log" "$MEDIUM/src/slow.bin" --records 16777216 >/dev/null
cp "$SMALL" "$MEDIUM/src/small.bin"
/usr/bin/python3 "$ROOT/tools/slow_mount.py" "$MEDIUM/src" "$MEDIUM/mnt" --rate 40e6 &
MOUNT_PID=$!
trap 'umount "$MEDIUM/mnt" 2>/dev/null; wait $MOUNT_PID 2>/dev/null; rm -rf "$MEDIUM"; wine_session_stop' EXIT
for i in $(seq 100); do mountpoint -q "$MEDIUM/mnt" && break; sleep 0.1; done
start=$(date +%s.%N)
cat "$MEDIUM/mnt/slow.bin" >/dev/null
end=$(date +%s.%N)
# In the C locale: the Wine session's Russian one would print a decimal comma.
cat_ms=$(LC_ALL=C.UTF-8 awk "BEGIN { printf \"%.0f\", ($end - $start) * 1000 }")
echo "slow medium: cat of the 256 MiB log through the mount $cat_ms ms (the pass goal: <= 1.15 x that)"
for tree in win32 win64; do
  echo "$tree on the slow medium (pass threads: ${ZELK_THREADS:-$(nproc)}):"
  VARARUVIDO_EXE=$BUILD/$tree/vararuvido.exe wine "$BUILD/$tree/start_bench.exe" --slow-medium \
    "$(winepath -w "$MEDIUM/mnt/slow.bin")" "$(winepath -w "$MEDIUM/mnt/small.bin")"
done
