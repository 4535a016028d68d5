#!/usr/bin/env bash
# Configures and builds the trees under BUILD (default ./build): native
# (g++, Debug, AddressSanitizer and UBSan, every native test), tsan (g++,
# ThreadSanitizer, the tests of the parallel passes), win32 (i686), win64
# (x86_64) and fuzz (clang, libFuzzer), or only the TREEs named. Also on
# request: release (optimized, no sanitizers, no tests: the zelkstat and
# make_sample_log that users run), bench (optimized, the benchmarks) and
# fuzz-cov (the fuzz targets with source coverage). TREE:TARGET builds one
# target of a tree.
#   build.sh [BUILD [TREE[:TARGET]...]]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
[ $# -gt 0 ] && shift
JOBS=$(nproc)

configure() {  # tree, target (empty: all), extra cmake arguments
  local tree=$1 target=$2; shift 2
  [ -f "$BUILD/$tree/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$BUILD/$tree" -DVARARUVIDO_TEST_PREFIX="${tree%-cov}" "$@" >/dev/null
  cmake --build "$BUILD/$tree" -j "$JOBS" ${target:+--target "$target"}
}

CLANG=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVARARUVIDO_FUZZ=ON)
OPTIMIZED=(-DCMAKE_BUILD_TYPE=Release -DVARARUVIDO_SANITIZE=OFF -DBUILD_TESTING=OFF)
for item in ${@:-native tsan win32 win64 fuzz}; do
  tree=${item%%:*} target=
  [ "$tree" = "$item" ] || target=${item#*:}
  case $tree in
    native) configure native "$target" -DCMAKE_BUILD_TYPE=Debug ;;
    tsan) configure tsan "$target" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARARUVIDO_SANITIZE=OFF -DVARARUVIDO_TSAN=ON ;;
    release) configure release "$target" "${OPTIMIZED[@]}" ;;
    bench) configure bench "$target" "${OPTIMIZED[@]}" -DVARARUVIDO_BENCH=ON ;;
    win32) configure win32 "$target" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686-w64-mingw32.cmake" ;;
    win64) configure win64 "$target" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-x86_64-w64-mingw32.cmake" ;;
    fuzz) configure fuzz "$target" "${CLANG[@]}" ;;
    fuzz-cov) configure fuzz-cov "$target" "${CLANG[@]}" -DVARARUVIDO_FUZZ_COVERAGE=ON ;;
    *) echo "build.sh: unknown tree $tree" >&2; exit 2 ;;
  esac
done
