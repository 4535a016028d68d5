#!/usr/bin/env bash
# Runs zelkstat's failing-medium cases many times (the ones that race with
# the pass), for the native build and both zelkstat.exe builds under Wine,
# from the trees that tools/build.sh made (native, win32, win64).
#   failing-media.sh [RUNS [BUILD]]   (default 50 runs, ./build)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-50} BUILD=${2:-$ROOT/build}
export FAILING_MEDIA_RUNS=$RUNS
TEST=$ROOT/tests/zelkstat/failing_media_test.sh
MAKE_LOG=$BUILD/native/make_sample_log
status=0
echo "native:"
"$TEST" "$BUILD/native/zelkstat" "$MAKE_LOG" || status=1
. "$ROOT/tools/wine-session.sh"
wine_session_start "$BUILD/wineprefix-failing-media" >/dev/null
trap wine_session_stop EXIT
for tree in win32 win64; do
  echo "$tree:"
  "$TEST" "$BUILD/$tree/zelkstat.exe" "$MAKE_LOG" || status=1
done
exit $status
