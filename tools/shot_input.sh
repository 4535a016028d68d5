# The real input the screenshot scripts share, sourced: waiting for a window
# by its name, going to an LBA through the program's own dialog, and taking
# a window's picture with its caption.
shot_window() {  # NAME TRIES: the first window whose name matches, tried TRIES times 0.1 s apart
  local id
  for _ in $(seq "$2"); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "$(basename "$0"): no window named '$1'" >&2
  return 1
}

shot_go_to_lba() {  # WINDOW LBA: Ctrl+G in the main window, LBA typed into the dialog
  xdotool key --window "$1" ctrl+g
  local dialog=""
  for _ in $(seq 100); do
    dialog=$(xdotool search --name "LBA" 2>/dev/null | grep -v "^$1$" | head -1) && [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || { echo "$(basename "$0"): no Go to LBA dialog" >&2; return 1; }
  sleep 0.3
  xdotool type --delay 20 "$2"
  xdotool key Return
}

shot_take() {  # WINDOW OUT.png: the window and the caption above it, as the screen shows them
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x$((HEIGHT + 30))+$X+$((Y > 30 ? Y - 30 : 0))" "$2"
}
