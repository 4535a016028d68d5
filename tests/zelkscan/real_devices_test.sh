#!/usr/bin/env bash
# zelkscan on real block devices: loop devices over a FUSE rig whose reads
# are slow and fail where the test says (tools/scan_rig.py), a 4Kn loop
# device, a file that vanishes mid-scan (tools/failing_mount.py), a stop and
# --resume, and the bad inputs. As root; skips (77) where loop devices or
# FUSE are missing. Every loop device, mount and rig it made goes at exit.
#   real_devices_test.sh ZELKSCAN
set -u
ZELKSCAN=$(realpath "$1")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CHECK=$ROOT/tests/zelkscan/check_log.py
PY=/usr/bin/python3

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "loop devices and FUSE need root"
command -v losetup >/dev/null || skip "no losetup"
[ -e /dev/fuse ] && "$PY" -c 'import fusepy' 2>/dev/null || skip "no FUSE (/dev/fuse, python3-fusepy)"

WORK=$(mktemp -d /tmp/zelkscan-devices.XXXXXX)    # the rigs' sources, the logs
SHM=$(mktemp -d /dev/shm/zelkscan-devices.XXXXXX)  # the 4Kn disk's file, on another file system
LOOPS=() MOUNTS=() PIDS=()
cleanup() {
  for loop in "${LOOPS[@]}"; do losetup -d "$loop" 2>/dev/null; done
  for mount in "${MOUNTS[@]}"; do umount "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null; done
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$WORK" "$SHM"
}
trap cleanup EXIT

. "$ROOT/tests/zelkscan/device_test_lib.sh"

# file, sector size: a read-only loop device with direct I/O, so that no
# cache hides the medium's times, in LOOP (not a subshell's output: the
# trap must know every device).
attach() {
  LOOP=$(losetup -r --direct-io=on --sector-size "$2" -f --show "$1") || { echo "losetup failed for $1" >&2; exit 1; }
  LOOPS+=("$LOOP")
}

BLOCK_BYTES=131072  # 256 sectors of 512
mkdir -p "$WORK/rig" "$WORK/steady" "$WORK/logs"

# A 512-byte-sector disk: blocks 10 and 11 slow (300 ms, far above what a
# fast block takes on a busy machine), block 20 unreadable,
# 100 sectors after the last whole block.
head -c $((BLOCK_BYTES * 128 + 100 * 512)) /dev/urandom >"$WORK/rig/disk.img"
BEFORE=$(sha256sum <"$WORK/rig/disk.img")
start_medium "$WORK/rig" "$WORK/rig-mount" scan_rig.py \
  --slow $((BLOCK_BYTES * 10)):$((BLOCK_BYTES * 12)):0.3 --eio $((BLOCK_BYTES * 20)):$((BLOCK_BYTES * 21))
attach "$WORK/rig-mount/disk.img" 512
DISK=$LOOP
"$ZELKSCAN" scan "$DISK" -o "$WORK/logs/disk.bin" --retries 1 2>"$WORK/scan.err"
expect_code "scan of a disk with an unreadable block" 3 $?
"$PY" "$CHECK" "$WORK/logs/disk.bin" --first 0 --end $((256 * 128 + 100)) --block 256 \
  --slow 2560:300000 --slow 2816:300000 --unreadable 5120 --fast-below 150000 \
  --header "Устройство: $DISK" --header "Размер: 32868 секторов, 16828416 байт" \
  --header "Сектор: логический 512 байт, физический 512 байт" --header "Блок: 256 секторов" \
  --header "Нечитаемых блоков: 1" --header "Программа: zelkscan 1.08" --no-header "Прервана" \
  --no-header "Конец: "$'\r' || fail "the log of the rig's disk"
grep -q "^Конец: [0-9][0-9]\.[0-9][0-9]\.20[0-9][0-9] " <(iconv -f cp866 -t utf-8 "$WORK/logs/disk.bin" 2>/dev/null | head -c 4096 | tr -d '\r') ||
  fail "no end time in the header"
[ "$(sha256sum <"$WORK/rig/disk.img")" = "$BEFORE" ] || fail "the disk's bytes changed"

# The list shows the loop device with its file; JSON the same, one object a line.
"$ZELKSCAN" list >"$WORK/list.txt" || fail "zelkscan list: exit code $?"
expect_text "the list" "$WORK/list.txt" "$DISK  модель:   серийный номер:   16828416 байт, 32868 секторов  сектор 512/512 байт  смонтирован: нет  файл: $WORK/rig-mount/disk.img"
"$ZELKSCAN" list --format json | "$PY" -c '
import json, sys
disks = {disk["path"]: disk for disk in map(json.loads, sys.stdin)}
disk = disks[sys.argv[1]]
assert (disk["size_bytes"], disk["size_sectors"], disk["logical_sector"], disk["mounted"], disk["backing_file"]) == \
    (16828416, 32868, 512, False, sys.argv[2]), disk
' "$DISK" "$WORK/rig-mount/disk.img" || fail "the list in JSON"

# An existing log is refused without --resume, and left as it was.
LOG_SUM=$(sha256sum <"$WORK/logs/disk.bin")
"$ZELKSCAN" scan "$DISK" -o "$WORK/logs/disk.bin" 2>"$WORK/exists.err"
expect_code "scan into an existing log" 2 $?
expect_text "scan into an existing log" "$WORK/exists.err" "--resume"
[ "$(sha256sum <"$WORK/logs/disk.bin")" = "$LOG_SUM" ] || fail "an existing log was changed"

# A 4Kn disk whose size is not a multiple of the block.
head -c $((4096 * 1000)) /dev/urandom >"$SHM/4kn.img"
attach "$SHM/4kn.img" 4096
DISK4K=$LOOP
"$ZELKSCAN" scan "$DISK4K" -o "$WORK/logs/4kn.bin" 2>"$WORK/4kn.err"
expect_code "scan of a 4Kn disk" 0 $?
"$PY" "$CHECK" "$WORK/logs/4kn.bin" --first 0 --end 1000 --block 256 --fast-below 150000 \
  --header "Сектор: логический 4096 байт, физический 4096 байт" --header "Размер: 1000 секторов, 4096000 байт" ||
  fail "the log of the 4Kn disk"

# Stopped by SIGINT in the middle, then resumed after a cut record: the
# blocks of one whole scan, each once.
head -c $((BLOCK_BYTES * 48)) /dev/urandom >"$WORK/steady/disk.img"
start_medium "$WORK/steady" "$WORK/steady-mount" scan_rig.py --every 0.02
attach "$WORK/steady-mount/disk.img" 512
STEADY=$LOOP
"$ZELKSCAN" scan "$STEADY" -o "$WORK/logs/stopped.bin" 2>"$WORK/stop.err" &
SCAN=$!
sleep 0.4
kill -INT "$SCAN"
wait "$SCAN"
expect_code "a scan stopped by SIGINT" 130 $?
"$PY" "$CHECK" "$WORK/logs/stopped.bin" --first 0 --end $((256 * 47)) --block 256 --cut --header "Прервана: да" ||
  fail "the stopped log"
printf 'cut' >>"$WORK/logs/stopped.bin"  # a kill in the middle of a record
"$ZELKSCAN" scan "$STEADY" -o "$WORK/logs/stopped.bin" --resume 2>"$WORK/resume.err"
expect_code "the resumed scan" 0 $?
"$PY" "$CHECK" "$WORK/logs/stopped.bin" --first 0 --end $((256 * 48)) --block 256 --no-header "Прервана" \
  --header "Нечитаемых блоков: 0" || fail "the resumed log"

# A resume with another block size changes nothing.
LOG_SUM=$(sha256sum <"$WORK/logs/stopped.bin")
"$ZELKSCAN" scan "$STEADY" -o "$WORK/logs/stopped.bin" --resume --block 128 2>"$WORK/other-block.err"
expect_code "a resume with another block" 2 $?
expect_text "a resume with another block" "$WORK/other-block.err" "блок 256 секторов, а задан 128"
[ "$(sha256sum <"$WORK/logs/stopped.bin")" = "$LOG_SUM" ] || fail "a refused resume changed the log"

# A file that vanishes mid-scan: the records so far stay, the header says so
# (the medium counts reads as FUSE splits them, so how many blocks came
# before is not fixed).
mkdir -p "$WORK/failing"
head -c $((BLOCK_BYTES * 20)) /dev/urandom >"$WORK/failing/disk-vanish-after-5.img"
start_medium "$WORK/failing" "$WORK/failing-mount" failing_mount.py
"$ZELKSCAN" scan "$WORK/failing-mount/disk-vanish-after-5.img" -o "$WORK/logs/vanish.bin" 2>"$WORK/vanish.err"
expect_code "a disk that vanishes" 2 $?
expect_text "a disk that vanishes" "$WORK/vanish.err" "\"$WORK/failing-mount/disk-vanish-after-5.img\" пропал"
"$PY" "$CHECK" "$WORK/logs/vanish.bin" --first 0 --end $((256 * 5)) --block 256 --cut --header "Прервана: да" ||
  fail "the log of the vanished disk"

# A log on a full medium: its message, and no header-only file left behind.
mkdir -p "$WORK/failing/nospace"
"$ZELKSCAN" scan "$DISK4K" -o "$WORK/failing-mount/nospace/full.bin" 2>"$WORK/full.err"
expect_code "a log on a full medium" 2 $?
expect_text "a log on a full medium" "$WORK/full.err" "full.bin"
[ ! -e "$WORK/failing/nospace/full.bin" ] || fail "a log that got no record was left on the full medium"

# Bad input: each a message naming what is wrong, the exit code, no log.
bad() {  # what, expected code, expected text, arguments...
  local what=$1 code=$2 text=$3; shift 3
  rm -f "$WORK/logs/bad.bin"
  "$ZELKSCAN" "$@" 2>"$WORK/bad.err"
  expect_code "$what" "$code" $?
  expect_text "$what" "$WORK/bad.err" "$text"
  [ ! -e "$WORK/logs/bad.bin" ] || fail "$what: a log was made"
}
bad "a missing device" 2 "Не удалось открыть диск \"/dev/zelkscan-missing\"" scan /dev/zelkscan-missing -o "$WORK/logs/bad.bin"
bad "a folder" 2 "Это папка" scan "$WORK" -o "$WORK/logs/bad.bin"
bad "--from beyond the end" 1 "--from (99999) за концом диска" scan "$DISK4K" -o "$WORK/logs/bad.bin" --from 99999
bad "--block 0" 1 "параметра --block" scan "$DISK4K" -o "$WORK/logs/bad.bin" --block 0
bad "a log in a missing folder" 2 "Не удалось открыть лог" scan "$DISK4K" -o "$WORK/missing/bad.bin"
bad "--stop-event off Windows" 2 "--stop-event есть только в Windows" scan "$DISK4K" -o "$WORK/logs/bad.bin" --stop-event x
# --message-file: the messages of a failed run also in a file, for a starter
# that sees no console, without the program's name before them.
bad "a missing device, told in a file" 2 "Не удалось открыть диск" scan /dev/zelkscan-missing -o "$WORK/logs/bad.bin" \
  --message-file "$WORK/message.txt"
[ "$(head -1 "$WORK/message.txt" 2>/dev/null)" = 'Не удалось открыть диск "/dev/zelkscan-missing"' ] ||
  fail "the message file: $(cat "$WORK/message.txt" 2>&1)"
# The disk being scanned holds the log: a file system mounted from a loop
# device; an image scanned as a file is refused as its own log. A log beside
# a loop device's backing file is not on the scanned disk.
truncate -s 8M "$WORK/fs.img" && mkfs.ext4 -q "$WORK/fs.img" && FSLOOP=$(losetup -f --show "$WORK/fs.img") && LOOPS+=("$FSLOOP") &&
  mkdir -p "$WORK/fs" && mount "$FSLOOP" "$WORK/fs" && MOUNTS=("$WORK/fs" "${MOUNTS[@]}") || fail "no file system to mount"
bad "a log on the scanned disk's file system" 2 "лежит на проверяемом диске" scan "$FSLOOP" -o "$WORK/fs/bad.bin"
[ ! -e "$WORK/fs/bad.bin" ] || fail "a log on the scanned disk was made"
bad "an image scanned as its own log" 2 "лежит на проверяемом диске" scan "$SHM/4kn.img" -o "$SHM/4kn.img" --resume
if command -v runuser >/dev/null && runuser -u nobody -- true 2>/dev/null; then
  chmod 1777 "$WORK/logs"
  rm -f "$WORK/logs/bad.bin"
  runuser -u nobody -- "$ZELKSCAN" scan "$DISK4K" -o "$WORK/logs/bad.bin" 2>"$WORK/bad.err"
  expect_code "no rights" 2 $?
  expect_text "no rights" "$WORK/bad.err" "правами root"
else
  echo "no unprivileged user to run as: the no-rights case is left out"
fi

[ "$FAILURES" = 0 ] && echo "zelkscan on real devices: all cases passed"
[ "$FAILURES" = 0 ]
