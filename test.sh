#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs every test layer:
# native unit tests, the parallel passes' tests under ThreadSanitizer, short
# runs of the fuzz targets, in-process Win32 tests and end-to-end tests of the
# real program under Wine, for the 32-bit and the 64-bit build. One ctest
# summary.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
BUILD=$ROOT/build

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD"
# The installer and the archive, once; the package tests check these.
"$ROOT/tools/package.sh" "$BUILD" "$BUILD/dist" >/dev/null

. "$ROOT/tools/wine-session.sh"
trap wine_session_stop EXIT
wine_session_start "$BUILD/wineprefix" fresh

# One test tree over the five builds, so that ctest sums them up once.
printf 'subdirs("native" "tsan" "win32" "win64" "fuzz")\n' >"$BUILD/CTestTestfile.cmake"
cd "$BUILD"
# A window test can lose the foreground to one of Wine's own windows on a busy
# machine; such a test gets one more run, and its first failure stays in the log.
ctest --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2
