#!/usr/bin/env bash
# The racy failing-medium cases many times: the real program (32-bit build by
# default) on files that fail during its pass (tools/failing_mount.py), RUNS
# runs of each, in a Wine prefix of its own. Prints each run's message and
# GoogleTest's verdict; exit code non-zero when any run failed.
#   tools/failing-runs.sh [RUNS [win32|win64]]   (default 40 win32)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
RUNS=${1:-40} TREE=${2:-win32}

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" "$TREE:vararuvido" "$TREE:failing_media_tests" >/dev/null

. "$ROOT/tools/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "$BUILD/failing-wineprefix" fresh

export VARARUVIDO_EXE=$BUILD/$TREE/vararuvido.exe ZELK_FAILING_RUNS=$RUNS
(cd "$BUILD/$TREE" && wine failing_media_tests.exe --gtest_filter='*DuringThePass*') | tr -d '\r' |
  iconv -f CP1251 -t UTF-8
