#!/usr/bin/env bash
# Configures and builds the trees under BUILD (default ./build): native
# (g++, sanitizers), win32 (i686), win64 (x86_64) and fuzz (clang, libFuzzer),
# or only the TREEs named (fuzz-cov: the fuzz targets with source coverage).
#   build.sh [BUILD [TREE...]]
# BUILD_TARGETS, when set, names the targets to build instead of all.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
[ $# -gt 0 ] && shift
JOBS=$(nproc)

configure() {  # tree, extra cmake arguments
  local tree=$1; shift
  [ -f "$BUILD/$tree/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$BUILD/$tree" -DVARARUVIDO_TEST_PREFIX="${tree%-cov}" "$@" >/dev/null
  # shellcheck disable=SC2086  # a list of target names
  cmake --build "$BUILD/$tree" -j "$JOBS" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
}

CLANG=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVARARUVIDO_FUZZ=ON)
for tree in ${@:-native win32 win64 fuzz}; do
  case $tree in
    native) configure native -DCMAKE_BUILD_TYPE=Debug ;;
    win32) configure win32 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686-w64-mingw32.cmake" ;;
    win64) configure win64 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-x86_64-w64-mingw32.cmake" ;;
    fuzz) configure fuzz "${CLANG[@]}" ;;
    fuzz-cov) configure fuzz-cov "${CLANG[@]}" -DVARARUVIDO_FUZZ_COVERAGE=ON ;;
    *) echo "build.sh: unknown tree $tree" >&2; exit 2 ;;
  esac
done
