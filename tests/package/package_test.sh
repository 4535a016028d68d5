#!/usr/bin/env bash
# The installer and the portable archive under Wine, each case in a fresh
# prefix and on a virtual display of its own.
#   package_test.sh CASE DIST STAGE VDRIVER MAKE_SAMPLE_LOG
# CASE: per-user   an older build installed, settings written, this one
#                  installed over it silently: files, shortcut, keys, the
#                  viewer started from the shortcut with a log, zelkstat;
#                  silent uninstall leaves nothing but the settings
#       all-users  /ALLUSERS beside another program's .bin: the machine's
#                  keys, the .bin default untouched; the uninstaller's
#                  quiet command with /PURGE takes the settings too
#       32-bit     a 32-bit Windows gets the x86 build
#       archive    the zip's files are the staged builds, SHA256SUMS holds
set -euo pipefail
CASE=$1 DIST=$(realpath "$2") STAGE=$(realpath "$3") VDRIVER=$4 MAKE_LOG=$5
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tools/wine-session.sh"

SETUP=$(echo "$DIST"/vararuvido-*-setup.exe)
[ -f "$SETUP" ] || { echo "FAIL: no installer in $DIST (tools/package.sh BUILD DIST makes it)" >&2; exit 1; }
DIR=$(mktemp -d)
PREFIX=$DIR/prefix
cleanup() {
  WINEPREFIX=$PREFIX wine_session_stop
  rm -rf "$DIR"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

TITLE="Просмотр логов ZELK"
UNINSTALL_KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\ZELKLogViewer'
SETTINGS_KEY='HKCU\Software\Orvo\ZELKLogViewer'

REG_VIEW=()
fresh_prefix() {  # [win32]
  wine_session_env "$PREFIX"
  unset DISPLAY
  wine_session_display
  # No menu entries or desktop files of the shortcuts in this machine's home.
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
  # "wine reg" is the 32-bit one; the 64-bit build's keys are in the 64-bit view.
  if [ "${1:-}" = win32 ]; then export WINEARCH=win32; else REG_VIEW=(/reg:64); fi
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}
# Waits until the prefix's programs have ended (an uninstaller runs on from a copy).
settle() { wineserver -w; }
# The text of a value, or nothing with status 1 when it is absent.
# NAME "" is the key's default value, whose label is in the system's language.
reg_value() {  # KEY NAME
  local out which=(/v "$2") label=$2
  [ -n "$2" ] || which=(/ve) label='.*'
  out=$(wine reg query "$1" "${which[@]}" "${REG_VIEW[@]}" 2>/dev/null | iconv -f CP866 -t UTF-8) || return 1
  printf '%s\n' "$out" | tr -d '\r' | sed -n "s/^    $label    REG_[A-Z_]*    //p"
}
key_exists() { wine reg query "$1" "${REG_VIEW[@]}" >/dev/null 2>&1; }
expect_value() {  # KEY NAME EXPECTED
  local got
  got=$(reg_value "$1" "$2") || fail "no value $2 in $1"
  [ "$got" = "$3" ] || fail "$1 $2 is '$got', not '$3'"
}
# A command line as the Uninstall key holds it: "PROGRAM" OPTIONS.
run_command_line() {
  local program options
  program=$(printf '%s' "$1" | sed -n 's/^"\([^"]*\)".*/\1/p')
  options=${1:$((${#program} + 2))}
  [ -n "$program" ] || fail "not a command line: $1"
  # shellcheck disable=SC2086  # the options are words
  wine "$program" $options
}
unix_path() { winepath -u "$1" 2>/dev/null; }
# Names of this program's files or keys anywhere in the prefix, the settings
# key and its subkeys of recent logs and of the window's place aside.
leftovers() {
  settle
  wineserver -k 2>/dev/null || true  # writes the registry files
  find "$PREFIX/drive_c" -iname '*vararuvido*' -o -iname '*zelk*' -o -iname "$TITLE*"
  grep -ihE 'vararuvido|ZELKLogViewer' "$PREFIX"/*.reg | grep -vE '^\[Software\\\\Orvo\\\\ZELKLogViewer(\]|\\\\Recent\]|\\\\Window\])' || true
}
settings_key_in_registry() { grep -q '^\[Software\\\\Orvo\\\\ZELKLogViewer\]' "$PREFIX/user.reg"; }

# The files of an installation are the staged build of ARCH.
expect_files() {  # INSTDIR ARCH
  local dir
  dir=$(unix_path "$1")
  for exe in vararuvido.exe zelkstat.exe zelkscan.exe; do
    cmp -s "$dir/$exe" "$STAGE/$2/$exe" || fail "$1\\$exe is not the $2 build"
  done
  [ -f "$dir/uninstall.exe" ] || fail "no uninstaller in $1"
}

# The Uninstall key's values and the "Open with" keys under ROOT (HKCU or HKLM).
expect_registration() {  # ROOT INSTDIR MODE
  local key="$1\\$UNINSTALL_KEY" classes="$1\\Software\\Classes"
  expect_value "$key" DisplayName "$TITLE"
  expect_value "$key" DisplayVersion 1.0.8.0
  expect_value "$key" Publisher Orvo
  expect_value "$key" DisplayIcon "$2\\vararuvido.exe,0"
  expect_value "$key" InstallLocation "$2"
  expect_value "$key" UninstallString "\"$2\\uninstall.exe\" /$3"
  expect_value "$key" QuietUninstallString "\"$2\\uninstall.exe\" /$3 /S"
  expect_value "$key" NoModify 0x1
  expect_value "$key" NoRepair 0x1
  local size
  size=$(reg_value "$key" EstimatedSize) || fail "no EstimatedSize"
  [ $((size)) -gt 1000 ] || fail "EstimatedSize $size KB"
  expect_value "$classes\\.bin\\OpenWithProgids" ZELKLogViewer.bin ""
  expect_value "$classes\\Applications\\vararuvido.exe\\SupportedTypes" .bin ""
  expect_value "$classes\\Applications\\vararuvido.exe\\shell\\open\\command" "" "\"$2\\vararuvido.exe\" \"%1\""
  expect_value "$classes\\ZELKLogViewer.bin\\shell\\open\\command" "" "\"$2\\vararuvido.exe\" \"%1\""
}

# The installer of an "older build": this one's files with a byte more each, version 1.0.7.0.
older_setup() {
  local old=$DIR/old-stage
  cp -r "$STAGE" "$old"
  for exe in "$old"/x*/*.exe; do printf 'x' >>"$exe"; done
  makensis -V1 -INPUTCHARSET UTF8 -DVERSION=1.0.7.0 -DVERSION_SHORT=1.07 -DSTAGE="$old" \
    -DICON="$ROOT/src/res/mainicon.ico" -DOUTFILE="$DIR/old-setup.exe" \
    "$ROOT/packaging/vararuvido.nsi" >/dev/null
}

case_per_user() {
  fresh_prefix
  local appdata programs instdir lnk log
  older_setup
  wine "$DIR/old-setup.exe" /S
  settle
  # Settings as a user leaves them: the terms seen, a block size and a bound changed.
  wine reg add "$SETTINGS_KEY" /v FirstRun /t REG_DWORD /d 0 /f >/dev/null
  wine reg add "$SETTINGS_KEY" /v BlockSize /t REG_DWORD /d 9 /f >/dev/null
  expect_value "HKCU\\$UNINSTALL_KEY" DisplayVersion 1.0.7.0

  wine "$SETUP" /S
  settle
  instdir=$(reg_value "HKCU\\$UNINSTALL_KEY" InstallLocation)
  programs=$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')\\Programs
  [ "$instdir" = "$programs\\ZELK Log Viewer" ] || fail "installed to '$instdir', not the user's programs folder"
  expect_files "$instdir" x64
  expect_registration HKCU "$instdir" CurrentUser
  key_exists "HKLM\\$UNINSTALL_KEY" && fail "a per-user install wrote the machine's Uninstall key"
  expect_value "$SETTINGS_KEY" BlockSize 0x9
  expect_value "$SETTINGS_KEY" FirstRun 0x0

  # The shortcut's target, started with a log, shows the main window.
  appdata=$(wine cmd /c echo %APPDATA% | tr -d '\r')
  lnk=$(unix_path "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\$TITLE.lnk")
  [ -f "$lnk" ] || fail "no Start menu shortcut"
  local target
  target=$(strings "$lnk" | grep -i '^[A-Z]:\\.*\\vararuvido\.exe$' | tail -1)
  [ "$target" = "$instdir\\vararuvido.exe" ] || fail "the shortcut points to '$target'"
  log=$DIR/скан.bin
  "$MAKE_LOG" "$log" --records 5000 >/dev/null
  wine "$target" "$(winepath -w "$log")" &
  local viewer=$! caption
  caption=$(wine "$VDRIVER" wait-main 60000 | iconv -f CP1251 -t UTF-8 | tr -d "\r") || { kill $viewer 2>/dev/null; fail "the installed viewer showed no main window"; }
  # Shown at once, while the log is still being counted, or after.
  case $caption in
    "скан.bin - $TITLE" | "скан.bin (подсчёт: "*"%) - $TITLE") ;;
    *) fail "main window '$caption'" ;;
  esac
  wine "$VDRIVER" close-main >/dev/null
  wait $viewer || fail "the viewer's exit code $?"

  wine "$instdir\\zelkstat.exe" summary "$(winepath -w "$log")" >"$DIR/summary.txt"
  grep -q '^Записей: 5000$' "$DIR/summary.txt" || fail "the installed zelkstat.exe: $(head -c 300 "$DIR/summary.txt")"
  wine "$instdir\\zelkscan.exe" list >/dev/null || fail "the installed zelkscan.exe did not list the disks"

  run_command_line "$(reg_value "HKCU\\$UNINSTALL_KEY" QuietUninstallString)"
  local left
  left=$(leftovers)
  [ -z "$left" ] || fail "the uninstaller left: $left"
  settings_key_in_registry || fail "the uninstaller took the settings"
}

case_all_users() {
  fresh_prefix
  # Another program owns .bin: it keeps the default and its own "Open with" entry.
  wine reg add 'HKLM\Software\Classes\.bin' /ve /d Other.bin /f "${REG_VIEW[@]}" >/dev/null
  wine reg add 'HKLM\Software\Classes\.bin\OpenWithProgids' /v Other.bin /d "" /f "${REG_VIEW[@]}" >/dev/null
  wine reg add "$SETTINGS_KEY" /v BlockSize /t REG_DWORD /d 7 /f >/dev/null
  wine "$SETUP" /S /ALLUSERS
  settle
  local instdir programdata
  instdir=$(reg_value "HKLM\\$UNINSTALL_KEY" InstallLocation) || fail "no machine Uninstall key"
  [ "$instdir" = 'C:\Program Files\ZELK Log Viewer' ] || fail "installed to '$instdir'"
  expect_files "$instdir" x64
  expect_registration HKLM "$instdir" AllUsers
  key_exists "HKCU\\$UNINSTALL_KEY" && fail "an install for all users wrote the user's Uninstall key"
  expect_value 'HKLM\Software\Classes\.bin' "" Other.bin
  programdata=$(wine cmd /c echo %ProgramData% | tr -d '\r')
  [ -f "$(unix_path "$programdata\\Microsoft\\Windows\\Start Menu\\Programs\\$TITLE.lnk")" ] || fail "no shortcut for all users"
  wine "$instdir\\zelkstat.exe" --help >/dev/null || fail "the installed zelkstat.exe did not run"
  wine "$instdir\\zelkscan.exe" --help >/dev/null || fail "the installed zelkscan.exe did not run"

  run_command_line "$(reg_value "HKLM\\$UNINSTALL_KEY" QuietUninstallString) /PURGE"
  local left
  left=$(leftovers)
  [ -z "$left" ] || fail "the uninstaller left: $left"
  settings_key_in_registry && fail "/PURGE kept the settings"
  grep -q '"Other.bin"=""' "$PREFIX/system.reg" || fail "the other program's Open with entry is gone"
  grep -q '^@="Other.bin"' "$PREFIX/system.reg" || fail "the default program of .bin is gone"
}

case_32_bit() {
  fresh_prefix win32
  wine "$SETUP" /S
  settle
  local instdir
  instdir=$(reg_value "HKCU\\$UNINSTALL_KEY" InstallLocation) || fail "no Uninstall key"
  expect_files "$instdir" x86
}

case_archive() {
  local zip sums
  zip=$(echo "$DIST"/vararuvido-*-portable.zip)
  mkdir "$DIR/zip" && (cd "$DIR/zip" && unzip -q "$zip")
  local files="x86/vararuvido.exe x86/zelkstat.exe x86/zelkscan.exe x64/vararuvido.exe x64/zelkstat.exe x64/zelkscan.exe"
  for f in $files; do
    cmp -s "$DIR/zip/$f" "$STAGE/$f" || fail "$f in the archive is not the staged build"
  done
  local listed
  listed=$(cd "$DIR/zip" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
  [ "$listed" = "$(printf '%s\n' README.txt $files | sort | tr '\n' ' ')" ] || fail "the archive holds: $listed"
  grep -q 'HKEY_CURRENT_USER\\Software\\Orvo\\ZELKLogViewer' "$DIR/zip/README.txt" || fail "the README does not say where settings are"
  (cd "$DIST" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
  sums=$(cut -d' ' -f3 "$DIST/SHA256SUMS" | sort | tr '\n' ' ')
  [ "$sums" = "$(cd "$DIST" && ls | grep -v SHA256SUMS | sort | tr '\n' ' ')" ] || fail "SHA256SUMS lists '$sums'"
}

case $CASE in
  per-user) case_per_user ;;
  all-users) case_all_users ;;
  32-bit) case_32_bit ;;
  archive) case_archive ;;
  *) fail "unknown case $CASE" ;;
esac
echo "package $CASE: ok"
