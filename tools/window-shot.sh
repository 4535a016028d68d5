#!/usr/bin/env bash
# A screenshot of the viewer maximized on a 1920 x 1080 display, with a log
# of four million blocks whose band from 35 % to 45 % is slow (make_sample_log
# --rescan) and a few unreadable blocks: Go to LBA of a block at the band's
# start, which the map then shows in its top rows and frames.
#   window-shot.sh [OUT.png] [TREE]   (default docs/maximized.png, win32)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
OUT=${1:-$ROOT/docs/maximized.png}
TREE=${2:-win32}
RECORDS=4000000

"$ROOT/tools/build.sh" "$BUILD" native "$TREE" >/dev/null
. "$ROOT/tools/shot_session.sh"

"$BUILD/native/make_sample_log" "$DIR/disk.bin" --records $RECORDS --rescan --unreadable 7 >/dev/null
unset DISPLAY
WINE_SESSION_SCREEN=1920x1080x24 wine_session_start "$DIR/prefix"
KEY='HKCU\Software\Orvo\ZELKLogViewer'
wine reg add "$KEY" /v FirstRun /t REG_DWORD /d 0 /f >/dev/null 2>&1
# Maximized at the last exit, from a place of 1600 x 1000.
for value in Left:100 Top:40 Width:1600 Height:1000 Maximized:4294967295; do
  wine reg add "$KEY\\Window" /v "${value%%:*}" /t REG_DWORD /d "${value#*:}" /f >/dev/null 2>&1
done
wine "$BUILD/$TREE/vararuvido.exe" "$(winepath -w "$DIR/disk.bin")" >/dev/null 2>&1 &
VIEWER_PID=$!
window=$(shot_window "disk.bin - " 200)
sleep 2  # the pass over four million blocks
# Go to LBA of the band's first block (the sample's LBAs: 63 + 256 k).
shot_go_to_lba "$window" $((63 + 256 * (RECORDS * 35 / 100 + 40)))
sleep 1
import -window root "$OUT"
echo "$OUT"
