#!/usr/bin/env bash
# Builds the committed sources twice, in two folders of different names and
# depths, and compares the results byte for byte: both exes of both builds,
# the installer and the portable archive. Prints the SHA-256 of each file;
# exits 1 when a file differs.
#   repro-check.sh [COMMIT]   (default HEAD)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
COMMIT=${1:-HEAD}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# One date for both: the commit's, as tools/package.sh takes it from git.
SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct "$COMMIT")
export SOURCE_DATE_EPOCH

build_in() {  # FOLDER
  mkdir -p "$1"
  git -C "$ROOT" archive "$COMMIT" | tar -x -C "$1"
  "$1/tools/package.sh" "$1/build" "$1/dist" >/dev/null
}
A=$WORK/a
B=$WORK/second/build-of-the-same-commit
build_in "$A" &
first=$!
build_in "$B"
wait $first

status=0
for file in build/win32/vararuvido.exe build/win32/zelkstat.exe build/win64/vararuvido.exe build/win64/zelkstat.exe \
  $(cd "$A" && ls dist/*); do
  if cmp -s "$A/$file" "$B/$file"; then
    printf 'same    %s  %s\n' "$(sha256sum "$A/$file" | cut -c1-64)" "$file"
  else
    printf 'DIFFERS %s\n' "$file"
    cmp -l "$A/$file" "$B/$file" | head -5
    status=1
  fi
done
exit $status
