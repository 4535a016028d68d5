#!/usr/bin/env bash
# Installs what is missing, builds, and opens LOG (or a generated sample log)
# in the viewer under Wine. With a DISPLAY the window shows there; without
# one, the program runs on a virtual display, a screenshot of its main window
# is written to a PNG whose path is printed, and the program is ended.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
BUILD=$ROOT/build

"$ROOT/tools/install-deps.sh"
HEADLESS=
[ -n "${DISPLAY:-}" ] || HEADLESS=1
# Only what this needs: the sample writer, the 32-bit program, and without a
# display the driver that waits for its window.
"$ROOT/tools/build.sh" "$BUILD" release:make_sample_log win32:vararuvido ${HEADLESS:+win32:vdriver} >/dev/null

LOG=${1:-}
if [ -z "$LOG" ]; then
  LOG=$BUILD/sample.bin
  "$BUILD/release/make_sample_log" "$LOG" --records 250000
fi
LOG=$(realpath "$LOG" 2>/dev/null || echo "$LOG")

. "$ROOT/tools/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "$BUILD/wineprefix"

EXE=$BUILD/win32/vararuvido.exe
WINLOG=$(winepath -w "$LOG" 2>/dev/null)
if [ -z "$HEADLESS" ]; then
  wine "$EXE" "$WINLOG"
  exit 0
fi

# The picture is of the main window: the terms document of a first run would cover it.
wine reg add 'HKCU\Software\Orvo\ZELKLogViewer' /v FirstRun /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
wine "$EXE" "$WINLOG" &
VIEWER=$!
if ! wine "$BUILD/win32/vdriver.exe" wait-main 60000 >/dev/null; then
  kill "$VIEWER" 2>/dev/null || true
  # No main window: the program may be showing its error box instead.
  SHOT=$BUILD/screenshot.png
  import -window root "$SHOT"
  echo "The main window did not appear; the screen is in $SHOT" >&2
  exit 1
fi
sleep 0.5  # let the first paint finish
SHOT=$BUILD/screenshot.png
import -window root "$SHOT" && convert "$SHOT" -trim +repage "$SHOT"
wine "$BUILD/win32/vdriver.exe" close-main
wait "$VIEWER" || true
echo "$SHOT"
