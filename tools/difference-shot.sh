#!/usr/bin/env bash
# A screenshot of the difference view under Wine: a generated log against its
# rescan (a band 60 ms slower, a few blocks faster), compared through the
# File menu's command and the open dialog as a user does.
#   difference-shot.sh [OUT.png] [TREE]   (default docs/difference.png, win32)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
OUT=${1:-$ROOT/docs/difference.png}
TREE=${2:-win32}

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" native "$TREE" >/dev/null
. "$ROOT/tools/wine-session.sh"
. "$ROOT/tools/shot_input.sh"
VIEWER_PID=""
stop() {
  [ -n "$VIEWER_PID" ] && kill "$VIEWER_PID" 2>/dev/null
  wine_session_stop
}
trap stop EXIT
unset DISPLAY
wine_session_start "$BUILD/wineprefix"
wine reg add 'HKCU\Software\Orvo\ZELKLogViewer' /v FirstRun /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true

DIR=$(mktemp -d)
"$BUILD/native/make_sample_log" "$DIR/scan.bin" --records 60000
"$BUILD/native/make_sample_log" "$DIR/rescan.bin" --records 60000 --rescan
wine "$BUILD/$TREE/vararuvido.exe" "$(winepath -w "$DIR/rescan.bin")" >/dev/null 2>&1 &
VIEWER_PID=$!
window=""
for _ in $(seq 100); do window=$(xdotool search --name "rescan.bin - " 2>/dev/null | head -1) && [ -n "$window" ] && break; sleep 0.1; done
[ -n "$window" ] || { echo "difference-shot: no main window" >&2; exit 1; }
# File → "Сравнить с предыдущей проверкой..." (the second item), then the earlier log's name.
xdotool mousemove --window "$window" 20 ${MENU_Y:-30} click 1
sleep 0.5
[ -n "${DEBUG_SHOT:-}" ] && import -window root /tmp/dv_menu.png
xdotool key Down Down Return
dialog=""
for _ in $(seq 100); do dialog=$(xdotool search --name "^Открыть" 2>/dev/null | head -1) && [ -n "$dialog" ] && break; sleep 0.1; done
[ -n "$dialog" ] || { echo "difference-shot: no open dialog" >&2; exit 1; }
sleep 0.5
xdotool type --delay 20 "$(winepath -w "$DIR/scan.bin")"
xdotool key Return
for _ in $(seq 100); do xdotool search --name "сравнение с scan.bin" >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --name "сравнение с scan.bin" >/dev/null || { echo "difference-shot: no difference view" >&2; exit 1; }
# F1 brings the first block two categories slower to the map's top, Page
# Down and 16 rows on: the end of the slower band above, the blocks after
# it below, three of them faster. A block of the band under the pointer, for "Курсор:".
xdotool key F1
sleep 0.3
xdotool key Next
xdotool key --delay 30 $(printf 'Down %.0s' $(seq 16))
sleep 0.3
xdotool mousemove --window "$window" 200 ${BAND_Y:-80}
sleep 0.8
shot_take "$window" "$OUT"
rm -rf "$DIR"
echo "$OUT"
