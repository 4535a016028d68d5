#!/usr/bin/env bash
# Builds the release files of both Windows builds into DIST (default ./dist):
#   vararuvido-VERSION-setup.exe     the installer (NSIS, Russian)
#   vararuvido-VERSION-portable.zip  x86\ and x64\ with zelkstat.exe and zelkscan.exe each, README
#   SHA256SUMS                       of both
#   package.sh [BUILD [DIST]]
# Everything is dated SOURCE_DATE_EPOCH (default: the last commit's time), so
# that two runs over one commit give the same bytes.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build}")
DIST=$(realpath -m "${2:-$ROOT/dist}")

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 1767225600)
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8

# The version as program_version.h gives it to the exes' version blocks.
version_part() { sed -n "s/^#define PROGRAM_VERSION_$1 \([0-9]*\)\$/\1/p" "$ROOT/src/res/program_version.h"; }
MAJOR=$(version_part MAJOR) MINOR=$(version_part MINOR) PATCH=$(version_part PATCH) BUILDNO=$(version_part BUILD)
VERSION=$MAJOR.$MINOR.$PATCH.$BUILDNO
SHORT=$MAJOR.$MINOR$PATCH
[ -n "$MAJOR" ] && [ -n "$BUILDNO" ] || { echo "package: no version in program_version.h" >&2; exit 1; }

"$ROOT/tools/build.sh" "$BUILD" win32:vararuvido win32:zelkstat win32:zelkscan win64:vararuvido win64:zelkstat win64:zelkscan

STAGE=$BUILD/package-stage
rm -rf "$STAGE"
mkdir -p "$STAGE/x86" "$STAGE/x64" "$DIST"
for pair in x86:win32 x64:win64; do
  for exe in vararuvido.exe zelkstat.exe zelkscan.exe; do cp "$BUILD/${pair#*:}/$exe" "$STAGE/${pair%%:*}/"; done
done
# Windows' Notepad reads it as UTF-8 only with the byte-order mark.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$ROOT/packaging/README-portable.txt"; } >"$STAGE/README.txt"
find "$STAGE" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

SETUP=$DIST/vararuvido-$SHORT-setup.exe
ZIP=$DIST/vararuvido-$SHORT-portable.zip
rm -f "$SETUP" "$ZIP" "$DIST/SHA256SUMS"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DVERSION_SHORT="$SHORT" -DSTAGE="$STAGE" \
  -DICON="$ROOT/src/res/mainicon.ico" -DOUTFILE="$SETUP" "$ROOT/packaging/vararuvido.nsi"

# Fixed order, no owners or extra times (-X), no folder entries (-D).
(cd "$STAGE" && zip -q -X -D -9 "$ZIP" README.txt x64/vararuvido.exe x64/zelkstat.exe x64/zelkscan.exe \
  x86/vararuvido.exe x86/zelkstat.exe x86/zelkscan.exe)
touch -d "@$SOURCE_DATE_EPOCH" "$SETUP" "$ZIP"

(cd "$DIST" && sha256sum "${SETUP##*/}" "${ZIP##*/}" >SHA256SUMS)
ls -l "$DIST"
cat "$DIST/SHA256SUMS"
