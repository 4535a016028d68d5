#!/usr/bin/env bash
# Two screenshots of the viewer following a scan as zelkscan writes it: a rig
# disk (tools/scan_rig.py under a read-only loop device) of 3000 blocks,
# each taking 5 ms, with a slow band of 300 blocks at 20 ms from block 1200
# and two unreadable blocks. The first is taken inside the band, with the
# caption counting, the second after the scan's end. As root.
#   follow-shot.sh [DIR] [TREE]   (default docs, win32: DIR/follow-mid.png, DIR/follow-end.png)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
OUT=${1:-$ROOT/docs}
TREE=${2:-win32}

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" native "$TREE" >/dev/null
DIR=$(mktemp -d)
VIEWER_PID="" SCAN_PID=""
. "$ROOT/tools/wine-session.sh"
. "$ROOT/tools/shot_input.sh"
. "$ROOT/tools/shot_rig.sh"
stop() {
  [ -n "$VIEWER_PID" ] && kill "$VIEWER_PID" 2>/dev/null
  [ -n "$SCAN_PID" ] && kill "$SCAN_PID" 2>/dev/null
  wait 2>/dev/null || true
  shot_rig_stop
  wine_session_stop 2>/dev/null || true
  rm -rf "$DIR"
}
trap stop EXIT

# Each block takes 5 ms, so that the scan lasts long enough to be seen.
shot_rig_start --every 0.005

unset DISPLAY
wine_session_start "$BUILD/wineprefix-shot"
wine reg add 'HKCU\Software\Orvo\ZELKLogViewer' /v FirstRun /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true

"$BUILD/native/zelkscan" scan "$LOOP" -o "$DIR/disk.bin" 2>/dev/null &
SCAN_PID=$!
# The viewer opens the log once it holds its header and a record.
for _ in $(seq 200); do [ "$(stat -c %s "$DIR/disk.bin" 2>/dev/null || echo 0)" -ge 4116 ] && break; sleep 0.05; done
wine "$BUILD/$TREE/vararuvido.exe" "$(winepath -w "$DIR/disk.bin")" >/dev/null 2>&1 &
VIEWER_PID=$!
window=$(shot_window "disk.bin" 100)

shoot() {  # OUT.png
  shot_take "$window" "$1"
  echo "$1"
}
# Inside the band: block 1400 is read some 8 s after the start.
for _ in $(seq 400); do
  records=$(( ($(stat -c %s "$DIR/disk.bin") - 4100) / 16 ))
  [ "$records" -ge 1400 ] && break
  sleep 0.05
done
sleep 0.5
shoot "$OUT/follow-mid.png"
wait "$SCAN_PID" || [ $? = 3 ]
SCAN_PID=""
sleep 6  # the log stops growing for the viewer after 5 s
shoot "$OUT/follow-end.png"
