#!/usr/bin/env bash
# A screenshot of the program's controls under Wine: the block map, the
# overview strip and the colour boxes in one window. Prints the PNG's path.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
OUT=${1:-$BUILD/controls-screenshot.png}

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" >/dev/null
. "$ROOT/tools/wine-session.sh"
SHOWCASE_PID=""
stop() {
  [ -n "$SHOWCASE_PID" ] && kill "$SHOWCASE_PID" 2>/dev/null
  wine_session_stop
}
trap stop EXIT
unset DISPLAY  # always our own virtual display, so nothing else is in the picture
wine_session_start "$BUILD/wineprefix"

READY=$(mktemp)
wine "$BUILD/win32/controls_showcase.exe" 30 >"$READY" 2>/dev/null &
SHOWCASE_PID=$!
for _ in $(seq 300); do grep -q ready "$READY" && break; sleep 0.1; done
grep -q ready "$READY" || { echo "controls_screenshot: the window did not appear" >&2; exit 1; }
sleep 0.5  # let the X server show what Wine drew
import -window root -crop 760x720+0+0 "$OUT"
rm -f "$READY"
echo "$OUT"
