#!/usr/bin/env bash
# The failing-medium cases that race with a pass, many times each
# (tools/failing_mount.py): zelkstat natively and both zelkstat.exe builds on
# logs that fail, shrink or vanish while their pass runs, and the viewer of
# both builds on logs that fail during its pass. ./test.sh runs the same
# cases 3 times each. Prints each program's verdict; exit code non-zero when
# any run failed.
#   failing-media.sh [RUNS [BUILD]]   (default 40 runs, ./build)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-40} BUILD=${2:-$ROOT/build}
export FAILING_MEDIA_RUNS=$RUNS ZELK_FAILING_RUNS=$RUNS

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" native:zelkstat native:make_sample_log \
  win32:vararuvido win32:zelkstat win32:system_text win32:failing_media_tests \
  win64:vararuvido win64:zelkstat win64:system_text win64:failing_media_tests >/dev/null

TEST=$ROOT/tests/zelkstat/failing_media_test.sh
MAKE_LOG=$BUILD/native/make_sample_log
status=0
verdict() {  # what, then the command
  local what=$1 start=$SECONDS; shift
  if "$@"; then echo "$what: $RUNS runs of each case held ($((SECONDS - start)) s)"
  else echo "$what: FAILED"; status=1; fi
}
verdict "zelkstat (native)" "$TEST" "$BUILD/native/zelkstat" "$MAKE_LOG" >&2

. "$ROOT/tools/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "$BUILD/wineprefix-failing-media" fresh >/dev/null
viewer_runs() {  # tree: GoogleTest's lines of each test, passing only when all passed
  local log=$BUILD/failing-media-$1.log
  (cd "$BUILD/$1" && VARARUVIDO_EXE=$BUILD/$1/vararuvido.exe wine failing_media_tests.exe \
    --gtest_filter='*DuringThePass*') 2>&1 | tr -d '\r' | iconv -f CP1251 -t UTF-8 >"$log" || true
  grep -E '^\[ +(OK|FAILED|PASSED) ' "$log"
  grep -q '^\[  PASSED  \]' "$log" && ! grep -q '^\[  FAILED  \]' "$log"
}
for tree in win32 win64; do
  verdict "zelkstat.exe ($tree)" "$TEST" "$BUILD/$tree/zelkstat.exe" "$MAKE_LOG"
  verdict "vararuvido.exe ($tree)" viewer_runs "$tree"
done
exit $status
