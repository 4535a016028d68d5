#!/usr/bin/env bash
# Screenshots of the strip under Wine, on a generated rescan (a band of
# blocks 60 ms slower, a scatter of slow ones elsewhere): a click on the
# strip in the band brings it into the map, then "Просмотр" → "Полоса:
# худший блок" through the menu by keys. Writes the window with stacked bars
# and the two strips, stacked above and the slowest block's colour below,
# at twice their size.
#   strip-shot.sh [OUT_DIR] [TREE]   (default docs/, win32)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
OUT=${1:-$ROOT/docs}
TREE=${2:-win32}

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" native:make_sample_log "$TREE:vararuvido" "$TREE:vdriver" >/dev/null
. "$ROOT/tools/shot_session.sh"
unset DISPLAY
wine_session_start "$BUILD/wineprefix-shot" fresh
wine reg add 'HKCU\Software\Orvo\ZELKLogViewer' /v FirstRun /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true

"$BUILD/native/make_sample_log" "$DIR/rescan.bin" --records 100000 --rescan >/dev/null
wine "$BUILD/$TREE/vararuvido.exe" "$(winepath -w "$DIR/rescan.bin")" >/dev/null 2>&1 &
VIEWER_PID=$!
# The plain caption: the pass is over and the strip final.
window=$(shot_window "^rescan.bin - " 300)
read -r SX SY SW SH < <(wine "$BUILD/$TREE/vdriver.exe" control-rect 1003 | tr -d '\r')

# The band lies from 35 % to 45 % of the log: a click at 40 % of the strip.
xdotool mousemove $((SX + SW * 40 / 100)) $((SY + SH / 2)) click 1
xdotool mousemove --window "$window" 300 200  # off the strip, over the map
sleep 0.5
shot() {  # the window, and the strip with 3 pixels around it, each pixel as 2 x 2
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$DIR/$1-window.png"
  import -window root -crop "$((SW + 6))x$((SH + 6))+$((SX - 3))+$((SY - 3))" +repage "$DIR/$1-strip.png"
  convert "$DIR/$1-strip.png" -scale 200% "$DIR/$1-strip.png"
}
shot stacked

# "Просмотр" is the menu right of "Файл", opened with its first entry
# chosen; four entries down (the separators skipped) is "Полоса: худший блок".
xdotool mousemove --window "$window" 20 ${MENU_Y:-30} click 1
sleep 0.3
xdotool key Right
sleep 0.3
[ -n "${DEBUG_SHOT:-}" ] && import -window root /tmp/strip_menu.png
xdotool key ${MENU_KEYS:-Down Down Down Down Return}
sleep 0.5
shot worst

cp "$DIR/stacked-window.png" "$OUT/strip-stacked.png"
convert "$DIR/stacked-strip.png" \( "$DIR/worst-strip.png" -background white -splice 0x8 \) -append +repage "$OUT/strip-styles.png"
echo "$OUT/strip-stacked.png"
echo "$OUT/strip-styles.png"
