#!/usr/bin/env bash
# Screenshots of the main window with a sample log at 144 and 192 DPI, on a
# virtual display of its own large enough for both, in a fresh prefix whose
# LogPixels is set before each start. Writes docs/screenshot-144dpi.png and
# docs/screenshot-192dpi.png (or into the folder given) and prints the paths.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
OUT=${1:-$ROOT/docs}

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" native win32 >/dev/null
mkdir -p "$OUT"

. "$ROOT/tools/wine-session.sh"
VIEWER=
stop() {
  [ -n "$VIEWER" ] && kill "$VIEWER" 2>/dev/null
  wine_session_stop
}
trap stop EXIT
unset DISPLAY  # a display of our own, of the size below
WINE_SESSION_SCREEN=2048x1536x24 wine_session_start "$BUILD/dpiprefix" fresh
wine reg add 'HKCU\Software\Orvo\ZELKLogViewer' /v FirstRun /t REG_DWORD /d 0 /f >/dev/null 2>&1

LOG=$BUILD/dpi-shots.bin
"$BUILD/native/make_sample_log" "$LOG" --records 250000
WINLOG=$(winepath -w "$LOG")
for dpi in 144 192; do
  # The system DPI is read when the server starts.
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  wineserver -p
  wine "$BUILD/win32/vararuvido.exe" "$WINLOG" &
  VIEWER=$!
  wine "$BUILD/win32/vdriver.exe" wait-main 60000 >/dev/null
  sleep 0.5  # let the first paint finish
  SHOT=$OUT/screenshot-${dpi}dpi.png
  import -window root "$SHOT" && convert "$SHOT" -trim +repage "$SHOT"
  wine "$BUILD/win32/vdriver.exe" close-main
  wait "$VIEWER" || true
  VIEWER=
  echo "$SHOT"
done
