#!/usr/bin/env bash
# Runs the DPI layout tests at 96, 120, 144 and 192 DPI in a fresh Wine prefix of
# their own: Wine takes HKCU\Control Panel\Desktop LogPixels when its server
# starts, so the server is ended between the runs.
#   dpi_layout_test.sh DPI_LAYOUT_TESTS_EXE
# A display of their own too: Wine at another DPI on the tests' display was
# seen to slow every later window test there by 10 to 20 s.
set -euo pipefail
EXE=$1
. "$(dirname "$0")/../../tools/wine-session.sh"
DIR=$(mktemp -d)
trap 'wine_session_stop; rm -rf "$DIR"' EXIT
wine_session_env "$DIR/prefix"
unset DISPLAY
wine_session_display
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

export DPI_LAYOUT_BASE=$DIR/overlaps-at-96.txt
for dpi in 96 120 144 192; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f >/dev/null
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  echo "== $dpi DPI"
  DPI_EXPECTED=$dpi wine "$EXE" || { echo "FAIL: the layout at $dpi DPI" >&2; exit 1; }
done
