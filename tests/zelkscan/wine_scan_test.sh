#!/usr/bin/env bash
# zelkscan.exe under Wine on real block devices: loop devices given a drive
# letter of the prefix and read as \\.\X:. A plain disk read whole (every
# block once, in order, the bytes unchanged, the log read by zelkstat.exe),
# the scan rig's slow and unreadable blocks (tools/scan_rig.py), a stop by
# SIGINT (Ctrl+C to a Wine program) and --resume, a missing device, a log on
# the scanned drive, and the disk list. As root; skips (77) where loop
# devices or FUSE are missing. Every loop device, mount, rig and drive
# letter it made goes at exit.
#   wine_scan_test.sh ZELKSCAN_EXE ZELKSTAT_EXE SYSTEM_TEXT_EXE
set -u
EXE=$1 ZELKSTAT=$2 SYSTEM_TEXT=$3
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WINE_RUN=$ROOT/tools/wine-run.sh
CHECK=$ROOT/tests/zelkscan/check_log.py
PY=/usr/bin/python3
: "${WINEPREFIX:?WINEPREFIX is not set: run the tests through ./test.sh}"

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "loop devices and FUSE need root"
command -v losetup >/dev/null || skip "no losetup"
[ -e /dev/fuse ] && "$PY" -c 'import fusepy' 2>/dev/null || skip "no FUSE (/dev/fuse, python3-fusepy)"

WORK=$(mktemp -d /tmp/zelkscan-wine.XXXXXX)
LOOPS=() MOUNTS=() PIDS=() LETTERS=()
# A loop device still open (a Wine program ending) may stay attached after
# one detach: asked again while it is still ours (its file in WORK; the
# number may go to someone else's device as soon as ours is gone).
ours() { [[ "$(losetup -nO BACK-FILE "$1" 2>/dev/null)" == "$WORK"/* ]]; }
detach() {
  for _ in $(seq 50); do
    ours "$1" || return 0
    losetup -d "$1" 2>/dev/null
    sleep 0.1
  done
  echo "the loop device $1 stayed attached" >&2
}
cleanup() {
  for letter in "${LETTERS[@]}"; do rm -f "$WINEPREFIX/dosdevices/$letter::"; done
  for loop in "${LOOPS[@]}"; do detach "$loop"; done
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for mount in "${MOUNTS[@]}"; do umount "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT

. "$ROOT/tests/zelkscan/device_test_lib.sh"
scan() { "$WINE_RUN" "$EXE" "$@" </dev/null; }
winpath() { winepath -w "$1" 2>/dev/null; }
system_text() { "$WINE_RUN" "$SYSTEM_TEXT" "$1" | tr -d '\r'; }

# A read-only loop device over file with direct I/O, under a drive letter of
# its own (the first free one: ln -s fails on a taken one, so two runs in one
# prefix never share a letter), in LOOP and DRIVE.
attach() {
  LOOP=$(losetup -r --direct-io=on -f --show "$1") || { echo "losetup failed for $1" >&2; exit 1; }
  LOOPS+=("$LOOP")
  # Wine reads through the page cache (FILE_FLAG_NO_BUFFERING is ignored):
  # a read-ahead of one block makes each block one read of the medium, as
  # unbuffered. Without it a block is read page by page (32 of the rig's
  # sleeps), with more the sleeps land on earlier blocks.
  blockdev --setra 256 "$LOOP"
  local letter
  for letter in k l m n o p q r s t u v w x y; do
    if ln -s "$LOOP" "$WINEPREFIX/dosdevices/$letter::" 2>/dev/null; then
      LETTERS+=("$letter")
      DRIVE=${letter^^}
      return 0
    fi
  done
  echo "no free drive letter in $WINEPREFIX" >&2
  exit 1
}

BLOCK_BYTES=131072  # 256 sectors of 512
mkdir -p "$WORK/plain" "$WORK/rig" "$WORK/steady" "$WORK/logs"

# A plain disk of 40 blocks and 100 sectors, read to its end: Wine answers
# no size, so the last, short block is where the reads come to the end.
head -c $((BLOCK_BYTES * 40 + 100 * 512)) /dev/urandom >"$WORK/plain/disk.img"
BEFORE=$(sha256sum <"$WORK/plain/disk.img")
attach "$WORK/plain/disk.img"
LOG="$WORK/logs/Лог проверки Δίσκος.bin"  # a name no ANSI code page holds
scan scan "\\\\.\\$DRIVE:" -o "$(winpath "$LOG")" 2>"$WORK/plain.err"
expect_code "a whole scan" 0 $?
"$PY" "$CHECK" "$LOG" --first 0 --end $((256 * 40 + 100)) --block 256 --no-header "Прервана" \
  --header "Устройство: \\\\.\\$DRIVE:" --header "Блок: 256 секторов" --header "Нечитаемых блоков: 0" \
  --header "Размер: 10340 секторов, 5294080 байт" ||
  fail "the log of the plain disk"
"$WINE_RUN" "$ZELKSTAT" summary "$(winpath "$LOG")" >"$WORK/summary.txt" 2>&1 || fail "zelkstat.exe did not read the log"
expect_text "zelkstat.exe on the log" "$WORK/summary.txt" "Записей: 41"
[ "$(sha256sum <"$WORK/plain/disk.img")" = "$BEFORE" ] || fail "the plain disk's bytes changed"

# The same disk in blocks of 64 sectors from LBA 1000 to 2000.
scan scan "\\\\.\\$DRIVE:" -o "$(winpath "$WORK/logs/range.bin")" --block 64 --from 1000 --to 2000 2>"$WORK/range.err"
expect_code "a scan of a range" 0 $?
"$PY" "$CHECK" "$WORK/logs/range.bin" --first 1000 --end 2000 --block 64 || fail "the log of the range"

# The log on the drive being scanned is refused, and nothing is made there.
scan scan "\\\\.\\$DRIVE:" -o "$DRIVE:\\scan.bin" 2>"$WORK/on-disk.err"
expect_code "a log on the scanned drive" 2 $?
expect_text "a log on the scanned drive" "$WORK/on-disk.err" "лежит на проверяемом диске"
[ "$(sha256sum <"$WORK/plain/disk.img")" = "$BEFORE" ] || fail "a refused log changed the disk"

# The rig: blocks 10 and 11 slow (400 ms; the read-ahead may begin a
# block's read a few ms before the scan times it, and a fast block under
# Wine was seen to take 100 ms while the whole test suite ran), blocks 20
# and 31 (the last) unreadable. Wine gives its EIO as error 21; the size, which Wine does not
# say, is found through the unreadable end.
head -c $((BLOCK_BYTES * 32)) /dev/urandom >"$WORK/rig/disk.img"
RIG_BEFORE=$(sha256sum <"$WORK/rig/disk.img")
start_medium "$WORK/rig" "$WORK/rig-mount" scan_rig.py --slow $((BLOCK_BYTES * 10)):$((BLOCK_BYTES * 12)):0.4 \
  --eio $((BLOCK_BYTES * 20)):$((BLOCK_BYTES * 21)) --eio $((BLOCK_BYTES * 31)):$((BLOCK_BYTES * 32))
attach "$WORK/rig-mount/disk.img"
scan scan "\\\\.\\$DRIVE:" -o "$(winpath "$WORK/logs/rig.bin")" 2>"$WORK/rig.err"
expect_code "a scan with an unreadable block" 3 $?
"$PY" "$CHECK" "$WORK/logs/rig.bin" --first 0 --end $((256 * 32)) --block 256 \
  --slow 2560:395000 --slow 2816:395000 --unreadable 5120 --unreadable 7936 --fast-below 200000 \
  --header "Нечитаемых блоков: 2" --header "Размер: 8192 секторов, 4194304 байт" ||
  fail "the log of the rig's disk"
[ "$(sha256sum <"$WORK/rig/disk.img")" = "$RIG_BEFORE" ] || fail "the rig's disk bytes changed"

# Ctrl+C (SIGINT to the Wine program) in the middle: the block in hand
# finished, the header marked, exit 130; --resume reads the rest, each
# block once.
head -c $((BLOCK_BYTES * 48)) /dev/urandom >"$WORK/steady/disk.img"
start_medium "$WORK/steady" "$WORK/steady-mount" scan_rig.py --every 0.02
attach "$WORK/steady-mount/disk.img"
STOPPED=$WORK/logs/stopped.bin
scan scan "\\\\.\\$DRIVE:" -o "$(winpath "$STOPPED")" 2>"$WORK/stop.err" &
SCAN=$!
# The Windows program's own process (by this run's folder: another build's
# run may scan at the same time), once its log has records.
for _ in $(seq 100); do [ -s "$STOPPED" ] && [ "$(stat -c %s "$STOPPED")" -gt 4096 ] && break; sleep 0.05; done
PROGRAM=$(pgrep -f "zelkscan\\.exe scan .*$(basename "$WORK")" | head -1)
[ -n "$PROGRAM" ] && kill -INT "$PROGRAM"
wait "$SCAN"
expect_code "a scan stopped by Ctrl+C" 130 $?
"$PY" "$CHECK" "$STOPPED" --first 0 --end $((256 * 47)) --block 256 --cut --header "Прервана: да" ||
  fail "the stopped log"
scan scan "\\\\.\\$DRIVE:" -o "$(winpath "$STOPPED")" --resume 2>"$WORK/resume.err"
expect_code "the resumed scan" 0 $?
"$PY" "$CHECK" "$STOPPED" --first 0 --end $((256 * 48)) --block 256 --no-header "Прервана" ||
  fail "the resumed log"

# A device that is not there: its name and the system's reason, no log.
for device in '\\.\PhysicalDrive31' "$(winpath "$WORK/no-such.img")"; do
  scan scan "$device" -o "$(winpath "$WORK/logs/missing.bin")" 2>"$WORK/missing.err"
  expect_code "a missing device $device" 2 $?
  expect_text "a missing device $device" "$WORK/missing.err" "Не удалось открыть диск \"$device\""
  expect_text "a missing device $device" "$WORK/missing.err" "$(system_text 2)"
  [ ! -e "$WORK/logs/missing.bin" ] || fail "a missing device made a log"
done

# A disk Wine cannot read (its disk driver answers queries only): refused
# with the system's reason before any log is made.
scan scan '\\.\PhysicalDrive0' -o "$(winpath "$WORK/logs/unreadable.bin")" 2>"$WORK/unreadable.err"
expect_code "a disk that cannot be read" 2 $?
expect_text "a disk that cannot be read" "$WORK/unreadable.err" "Не удалось открыть диск \"\\\\.\\PhysicalDrive0\""
expect_text "a disk that cannot be read" "$WORK/unreadable.err" "$(system_text 1)"
[ ! -e "$WORK/logs/unreadable.bin" ] || fail "a disk that cannot be read made a log"

# The list shows what Wine answers (little) without failing.
scan list >"$WORK/list.txt" 2>&1
expect_code "list" 0 $?
expect_text "list" "$WORK/list.txt" '\\.\PhysicalDrive0'

[ "$FAILURES" = 0 ] && echo "zelkscan.exe on real devices under Wine: all cases passed"
[ "$FAILURES" = 0 ]
