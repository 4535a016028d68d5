#!/usr/bin/env bash
# A screenshot of the viewer showing a log that zelkscan made of a rig disk
# (tools/scan_rig.py under a read-only loop device): a slow band, a few slow
# blocks and two unreadable ones, the first unreadable block selected through
# Go to LBA, so that its field reads "ошибка чтения". As root.
#   scan-shot.sh [OUT.png] [TREE]   (default docs/scan.png, win32)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
OUT=${1:-$ROOT/docs/scan.png}
TREE=${2:-win32}

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" native "$TREE" >/dev/null
DIR=$(mktemp -d)
VIEWER_PID=""
. "$ROOT/tools/wine-session.sh"
. "$ROOT/tools/shot_input.sh"
. "$ROOT/tools/shot_rig.sh"
stop() {
  [ -n "$VIEWER_PID" ] && kill "$VIEWER_PID" 2>/dev/null
  shot_rig_stop
  wine_session_stop 2>/dev/null || true
  rm -rf "$DIR"
}
trap stop EXIT

# The rig, with two blocks of 300 ms more.
shot_rig_start --slow $((BLOCK * 2400)):$((BLOCK * 2402)):0.3
"$BUILD/native/zelkscan" scan "$LOOP" -o "$DIR/scan.bin" 2>/dev/null || [ $? = 3 ]

unset DISPLAY
wine_session_start "$BUILD/wineprefix-shot"
wine reg add 'HKCU\Software\Orvo\ZELKLogViewer' /v FirstRun /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
wine "$BUILD/$TREE/vararuvido.exe" "$(winepath -w "$DIR/scan.bin")" >/dev/null 2>&1 &
VIEWER_PID=$!
window=$(shot_window "scan.bin - " 100)
sleep 1
# Go to LBA of block 2000, the first unreadable one.
shot_go_to_lba "$window" $((2000 * 256))
sleep 1
shot_take "$window" "$OUT"
echo "$OUT"
