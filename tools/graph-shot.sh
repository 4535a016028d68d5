#!/usr/bin/env bash
# Screenshots of the latency along the disk: the viewer with its pane under
# the strip, the pointer on a zone of a slow band (the pane names it), and
# the report's graph of the same log rendered by headless Chromium.
#   graph-shot.sh [VIEWER.png [REPORT.png [TREE]]]
#   (default docs/latency-graph.png, docs/report-graph.png, win32)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
OUT=${1:-$ROOT/docs/latency-graph.png}
REPORT_OUT=${2:-$ROOT/docs/report-graph.png}
TREE=${3:-win32}

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" native "$TREE" >/dev/null
. "$ROOT/tools/shot_session.sh"

# A rescan: a band from 35 % to 45 % of the log 60 ms slower, and 40 unreadable blocks spread along it.
"$BUILD/native/make_sample_log" "$DIR/slow-band.bin" --records 400000 --rescan --unreadable 40 >/dev/null

unset DISPLAY
wine_session_start "$BUILD/wineprefix-shot"
wine reg add 'HKCU\Software\Orvo\ZELKLogViewer' /v FirstRun /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
wine reg delete 'HKCU\Software\Orvo\ZELKLogViewer\Window' /f >/dev/null 2>&1 || true
wine "$BUILD/$TREE/vararuvido.exe" "$(winepath -w "$DIR/slow-band.bin")" >/dev/null 2>&1 &
VIEWER_PID=$!
window=$(shot_window "^slow-band.bin - " 100)
sleep 2  # the pass and the zones
# The pointer on the pane at 40 % of its width, inside the slow band.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" "${GRAPH_POINT_X:-240}" "${GRAPH_POINT_Y:-$((HEIGHT - 80))}"
sleep 0.5
shot_take "$window" "$OUT"
echo "$OUT"

# The report's graph: its SVG alone, at its own size.
"$BUILD/native/zelkstat" report "$DIR/slow-band.bin" -o "$DIR/report.html"
{
  echo '<!DOCTYPE html><html><head><meta charset="utf-8"><style>body{margin:0}</style></head><body>'
  sed -n '/<svg[^>]*id="zones"/,/<\/svg>/p' "$DIR/report.html"
  echo '</body></html>'
} >"$DIR/graph.html"
timeout 60 chromium-headless-shell --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$DIR/profile" \
  --window-size=1030,370 --screenshot="$REPORT_OUT" "file://$DIR/graph.html" >/dev/null 2>&1
[ -s "$REPORT_OUT" ] || { echo "graph-shot: no picture of the report's graph" >&2; exit 1; }
echo "$REPORT_OUT"
