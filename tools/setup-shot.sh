#!/usr/bin/env bash
# The settings dialog under Wine with a changed scale, bound and colour: a
# screenshot of it, and the settings key after it was accepted, read with
# the project's driver. Prints the key and the PNG's path.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" >/dev/null

. "$ROOT/tools/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "$BUILD/shotprefix" fresh

READY=$BUILD/setup-shot.ready
TAKEN=$BUILD/setup-shot.taken
SHOT=$BUILD/setup-dialog.png
rm -f "$READY" "$TAKEN" "$SHOT"
VARARUVIDO_SHOT_READY=$READY VARARUVIDO_SHOT_TAKEN=$TAKEN \
  wine "$BUILD/win32/setup_shot.exe" >"$BUILD/setup-shot.log" 2>&1 &
SHOWER=$!
for _ in $(seq 300); do [ -s "$READY" ] && break; sleep 0.1; done
if [ ! -s "$READY" ]; then
  kill "$SHOWER" 2>/dev/null || true
  echo "setup-shot: the dialog did not come up; see $BUILD/setup-shot.log" >&2
  exit 1
fi
import -window root "$SHOT"
convert "$SHOT" -crop "$(cat "$READY")" +repage "$SHOT"
touch "$TAKEN"
if ! wait "$SHOWER"; then
  echo "setup-shot: the dialog was not accepted; see $BUILD/setup-shot.log" >&2
  exit 1
fi
wine "$BUILD/win32/vdriver.exe" config
echo "$SHOT"
