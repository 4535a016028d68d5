#!/usr/bin/env bash
# The long soak: the real program (32-bit build by default) under Wine for
# ACTIONS mixed user actions and OPENS opens of valid and bad files, in a
# Wine prefix of its own, with the working set sampled after the warm-up and
# at the end. Prints the report and keeps it in build/soak/report.txt.
#   tools/soak.sh [ACTIONS [OPENS [SEED [win32|win64]]]]   (default 10000 200 1 win32)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
ACTIONS=${1:-10000} OPENS=${2:-200} SEED=${3:-1} TREE=${4:-win32}

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" "$TREE" >/dev/null

. "$ROOT/tools/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "$BUILD/soak-wineprefix" fresh

mkdir -p "$BUILD/soak"
export VARARUVIDO_EXE=$BUILD/$TREE/vararuvido.exe
status=0
(cd "$BUILD/$TREE" && wine vdriver.exe soak 'C:\soak' "$ACTIONS" "$OPENS" "$SEED") | tr -d '\r' |
  iconv -f CP1251 -t UTF-8 | tee "$BUILD/soak/report.txt" || status=1
exit $status
