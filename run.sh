#!/usr/bin/env bash
# Installs what is missing, builds, and opens LOG (or a generated sample log)
# in the viewer under Wine. With a DISPLAY the window shows there; without
# one, the program runs on a virtual display, a screenshot of its main window
# is written to a PNG whose path is printed, and the program is ended; a log
# that cannot be opened gives the picture of the program's message, its text
# on stderr and exit code 1.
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
SHOT=$BUILD/screenshot.png
# The main window, or the program's own message box when the log cannot be opened.
STATUS=0
SHOWN=$(wine "$BUILD/win32/vdriver.exe" wait-shown 60000) || STATUS=$?
if [ "$STATUS" -ne 0 ]; then
  import -window root "$SHOT" && convert "$SHOT" -trim +repage "$SHOT" || true
  kill "$VIEWER" 2>/dev/null || true
  if [ "$STATUS" -eq 3 ]; then
    echo "The program shows its message: $SHOWN" >&2
  else
    echo "The program showed neither its window nor a message" >&2
  fi
  echo "The screen is in $SHOT" >&2
  exit 1
fi
sleep 0.5  # let the first paint finish
import -window root "$SHOT" && convert "$SHOT" -trim +repage "$SHOT"
wine "$BUILD/win32/vdriver.exe" close-main
wait "$VIEWER" || true
echo "$SHOT"
