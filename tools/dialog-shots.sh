#!/usr/bin/env bash
# Screenshots of the terms and about dialogs of the real program under Wine:
# a first start in a fresh prefix shows the terms before the main window;
# after OK the Help menu shows them again (the shot: Wine draws the caption of
# the first-start dialog, whose owner is still hidden, as inactive), and
# Alt+F1 opens the about box. Writes docs/terms.png and docs/about.png (or
# into the folder given) and prints their paths.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
OUT=${1:-$ROOT/docs}

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" >/dev/null
mkdir -p "$OUT"

. "$ROOT/tools/wine-session.sh"
VIEWER=
stop() {
  [ -n "$VIEWER" ] && kill "$VIEWER" 2>/dev/null
  wine_session_stop
}
trap stop EXIT
wine_session_start "$BUILD/shotprefix" fresh  # clean HKCU: a first start

LOG=$BUILD/dialog-shots.bin
"$BUILD/native/make_sample_log" "$LOG" --records 50000

# The X window with this exact title, once it is there (Managed=N windows
# are plain X windows named by their captions).
wait_window() {
  local id i
  for i in $(seq 200); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "dialog-shots: no window \"$1\"" >&2
  return 1
}

# The window's rectangle cut out of a screenshot of the whole display.
shoot() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  sleep 0.5  # let the first paint finish
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root "$2"
  convert "$2" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  echo "$2"
}

wine "$BUILD/win32/vararuvido.exe" "$(winepath -w "$LOG")" &
VIEWER=$!
TERMS=$(wait_window "Антилицензия")
# A click on the caption gives the dialog the keyboard; Enter is its OK.
xdotool mousemove --window "$TERMS" 60 8 click 1 sleep 0.3 key Return
MAIN=$(wait_window ".* - Просмотр логов ZELK")
sleep 0.5
# A click on the map gives the main window the keyboard: F10, Right twice to
# "Помощь", Down to its first item, "Антилицензия".
xdotool mousemove --window "$MAIN" 60 120 click 1 sleep 0.3 key --delay 200 F10 Right Right Down Return
TERMS=$(wait_window "Антилицензия")
shoot "$TERMS" "$OUT/terms.png"
xdotool key Return
sleep 0.5
xdotool mousemove --window "$MAIN" 60 120 click 1 sleep 0.3 key alt+F1
ABOUT=$(wait_window "О программе")
shoot "$ABOUT" "$OUT/about.png"
xdotool key Escape
wine "$BUILD/win32/vdriver.exe" close-main >/dev/null
wait "$VIEWER" || true
VIEWER=
