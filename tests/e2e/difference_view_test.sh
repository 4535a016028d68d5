#!/usr/bin/env bash
# The difference view through the real program and real input (xdotool):
# the File menu's command, the open dialog, an earlier log that cannot be
# read (the open log stays as it was), the colours painted, F1 … F5, Esc.
#   difference_view_test.sh VARARUVIDO_EXE MAKE_SAMPLE_LOG
set -euo pipefail
EXE=$1 MAKE_LOG=$2
WINE_RUN=$(cd "$(dirname "$0")/../../tools" && pwd)/wine-run.sh
DIR=$(mktemp -d)
VIEWER_PID=""
cleanup() {
  [ -n "$VIEWER_PID" ] && kill "$VIEWER_PID" 2>/dev/null
  rm -rf "$DIR"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to 10 s for a window whose name matches; prints its id.
wait_window() {
  local found
  for _ in $(seq 100); do
    found=$(xdotool search --name "$1" 2>/dev/null | head -1) && [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_gone() {
  for _ in $(seq 100); do xdotool search --name "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done
  return 1
}
# The pixels of an exact colour in the main window's picture.
pixels() {
  import -window "$WINDOW" "$DIR/shot.png"
  convert "$DIR/shot.png" -format %c histogram:info:- | awk -v c="$1" 'toupper($0) ~ toupper(c) { n += $1 } END { print n + 0 }'
}
# File → "Сравнить с предыдущей проверкой...", then a file name in the open dialog.
compare_with() {
  xdotool mousemove --window "$WINDOW" 20 30 click 1
  sleep 0.3
  xdotool key Down Down Down Down Down Return  # Открыть, three saves, then the comparison
  wait_window "^Открыть" >/dev/null || fail "no open dialog after the command"
  sleep 0.3
  xdotool type --delay 10 "$1"
  xdotool key Return
}

"$WINE_RUN" reg add 'HKCU\Software\Orvo\ZELKLogViewer' /v FirstRun /t REG_DWORD /d 0 /f >/dev/null 2>&1
"$MAKE_LOG" "$DIR/scan.bin" --records 60000 >/dev/null
"$MAKE_LOG" "$DIR/rescan.bin" --records 60000 --rescan >/dev/null
printf 'ZELK' >"$DIR/bad.bin"  # a header length past the end of the file
WINE_DIR=$(winepath -w "$DIR")
"$WINE_RUN" "$EXE" "$WINE_DIR\\rescan.bin" >/dev/null 2>&1 &
VIEWER_PID=$!
CAPTION="rescan.bin - Просмотр логов ZELK"
WINDOW=$(wait_window "^$CAPTION\$") || fail "no main window"
sleep 0.5
orange=$(pixels "#FF8000")

# An earlier log that is no log: the open command's message, and the open log as before.
compare_with "$WINE_DIR\\bad.bin"
wait_window "^Ошибка\$" >/dev/null || fail "no message for a bad earlier log"
xdotool key Return
wait_gone "^Ошибка\$" || fail "the message stayed"
xdotool search --name "^$CAPTION\$" >/dev/null || fail "the caption changed after a failed compare"
[ "$(pixels "#383838")" -eq 0 ] || fail "the difference colours after a failed compare"

# The real earlier scan: the caption names both, the map and the strip take the difference colours.
compare_with "$WINE_DIR\\scan.bin"
wait_window "сравнение с scan.bin" >/dev/null || fail "no difference view"
sleep 0.5
grey=$(pixels "#383838") red=$(pixels "#FF0000")
[ "$grey" -gt 10000 ] || fail "the unchanged blocks are not dark grey ($grey pixels)"
[ "$red" -gt 100 ] || fail "the slower band is not red in the strip ($red pixels)"

# F1: the first block two categories slower is brought into the map, red there too.
xdotool key F1
sleep 0.5
red_after=$(pixels "#FF0000")
[ "$red_after" -gt $((red + 1000)) ] || fail "F1 did not bring the slower band into the map ($red → $red_after)"
# F4: a faster block into view, green.
xdotool key F4
sleep 0.5
[ "$(pixels "#00A000")" -gt 0 ] || fail "F4 shows no faster block"
for key in F2 F3 F5; do xdotool key $key; done
sleep 0.3
xdotool search --name "сравнение с scan.bin" >/dev/null || fail "F1 … F5 left the difference view"

# Esc: the open log as before.
xdotool key Escape
wait_window "^$CAPTION\$" >/dev/null || fail "Esc did not leave the difference view"
sleep 0.3
[ "$(pixels "#383838")" -eq 0 ] || fail "difference colours after Esc"
[ "$(pixels "#FF8000")" -eq "$orange" ] || fail "the picture after Esc differs from the one before"

xdotool key alt+x
for _ in $(seq 100); do kill -0 "$VIEWER_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$VIEWER_PID" 2>/dev/null && fail "the program did not end"
VIEWER_PID=""
echo "difference view: all checks passed"
