# What the screenshot scripts share, sourced once ROOT is set: a temporary
# folder (DIR), the viewer they start (VIEWER_PID, set by the script) and the
# Wine session, all gone at the script's exit.
DIR=$(mktemp -d)
VIEWER_PID=""
. "$ROOT/tools/wine-session.sh"
. "$ROOT/tools/shot_input.sh"
shot_session_stop() {
  [ -n "$VIEWER_PID" ] && kill "$VIEWER_PID" 2>/dev/null
  wine_session_stop 2>/dev/null || true
  rm -rf "$DIR"
}
trap shot_session_stop EXIT
