#!/usr/bin/env bash
# Configures and builds the three trees under BUILD (default ./build):
# native (sanitizers), win32 (i686) and win64 (x86_64).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
JOBS=$(nproc)

configure() {  # tree, extra cmake arguments
  local tree=$1; shift
  [ -f "$BUILD/$tree/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$BUILD/$tree" -DVARARUVIDO_TEST_PREFIX="$tree" "$@" >/dev/null
  cmake --build "$BUILD/$tree" -j "$JOBS"
}

configure native -DCMAKE_BUILD_TYPE=Debug
configure win32 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686-w64-mingw32.cmake"
configure win64 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-x86_64-w64-mingw32.cmake"
