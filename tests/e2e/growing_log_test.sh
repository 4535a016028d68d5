#!/usr/bin/env bash
# A log that grows while the real viewer shows it: its total rises while it
# is written, the caption says so, and once the writer has stopped every
# count and share is the native zelkstat's of the finished log and the
# caption is the plain one, with no message box. The writers: a Linux
# helper whose pieces cut records in two (and one that dumps a million
# records at once), a Win32 program that holds the log
# open for writing, and the native zelkscan over a slow rig disk (as root,
# with FUSE and loop devices; else that case is left out). Last, a followed
# log cut short from outside: the message naming the file, no crash.
#   growing_log_test.sh VARARUVIDO_EXE VDRIVER_EXE LOG_WRITER_EXE NATIVE_TREE
set -uo pipefail
EXE=$1 VDRIVER=$2 WRITER=$3 NATIVE=$4
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WINE_RUN=$ROOT/tools/wine-run.sh
PY=/usr/bin/python3
WORK=$(mktemp -d)
PIDS=() MOUNTS=() LOOPS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for loop in "${LOOPS[@]}"; do losetup -d "$loop" 2>/dev/null; done
  for mount in "${MOUNTS[@]}"; do umount "$mount" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$ROOT/tests/zelkscan/device_test_lib.sh"

"$WINE_RUN" reg add 'HKCU\Software\Orvo\ZELKLogViewer' /v FirstRun /t REG_DWORD /d 0 /f >/dev/null 2>&1

# A Linux path as Wine's Z: drive names it (winepath needs the file to exist).
wine_path() { local path=${1//\//\\}; echo "Z:$path"; }

# The viewer on LOG (a Linux path), watched until it has grown and stopped:
# vdriver's report in $WORK/NAME.follow, its exit code returned.
follow() {
  local log=$1 name=$2
  "$WINE_RUN" "$EXE" "$(wine_path "$log")" >/dev/null 2>&1 &
  local viewer=$!
  PIDS+=("$viewer")
  "$WINE_RUN" "$VDRIVER" follow 120000 2>&1 | tr -d '\r' >"$WORK/$name.follow"
  local code=${PIPESTATUS[0]}
  kill "$viewer" 2>/dev/null
  wait "$viewer" 2>/dev/null
  return $code
}

# The report of a log that grew: totals that rose, the counts and shares of
# zelkstat summary of the finished log, the plain caption.
expect_finished() {
  local log=$1 name=$2 report=$WORK/$2.follow
  local totals records
  totals=$(grep -c '^total ' "$report")
  records=$("$NATIVE/zelkstat" summary "$log" | awk '/^Записей:/ { print $2 }')
  [ "$totals" -ge 3 ] || fail "$name: the total rose $totals times: $(cat "$report")"
  [ "$(grep '^total ' "$report" | tail -1)" = "total $records" ] || fail "$name: last total, expected $records: $(cat "$report")"
  "$NATIVE/zelkstat" summary "$log" | awk '/^  Категория/ { on = 1; next } on && NF == 3 { print "category " n++ " " $2 " " $3 } on && NF != 3 { on = 0 }' \
    >"$WORK/$name.expected"
  grep '^category ' "$report" | diff -u "$WORK/$name.expected" - >"$WORK/$name.diff" ||
    fail "$name: counts and shares differ from zelkstat's: $(cat "$WORK/$name.diff")"
  grep -qx "caption $(basename "$log") - Просмотр логов ZELK" "$report" || fail "$name: the caption: $(cat "$report")"
}

"$NATIVE/make_sample_log" "$WORK/source.bin" --records 30000 >/dev/null

# A Linux writer, in pieces that cut records in two.
"$PY" "$ROOT/tools/grow_log.py" "$WORK/source.bin" "$WORK/pieces.bin" --first 500 --rate 8000 --piece 24 \
  --go "$WORK/go-pieces" >"$WORK/pieces.out" &
PIDS+=($!)
for _ in $(seq 100); do grep -q ready "$WORK/pieces.out" 2>/dev/null && break; sleep 0.05; done
(sleep 1.5; touch "$WORK/go-pieces") &
follow "$WORK/pieces.bin" pieces || fail "pieces: $(cat "$WORK/pieces.follow")"
cmp -s "$WORK/source.bin" "$WORK/pieces.bin" || fail "pieces: the helper's log is not the source's"
expect_finished "$WORK/pieces.bin" pieces
grep -q "^header .*Накопитель" "$WORK/pieces.follow" || fail "pieces: the rewritten header: $(cat "$WORK/pieces.follow")"

# A writer that dumps more at once than the window's thread takes: the
# worker counts it, as the open pass would.
"$NATIVE/make_sample_log" "$WORK/large.bin" --records 1300000 >/dev/null
"$PY" "$ROOT/tools/grow_log.py" "$WORK/large.bin" "$WORK/dump.bin" --first 500 --rate 1000000 --piece $((16 * 1100000 + 8)) \
  --go "$WORK/go-dump" >"$WORK/dump.out" &
PIDS+=($!)
for _ in $(seq 200); do grep -q ready "$WORK/dump.out" 2>/dev/null && break; sleep 0.05; done
(sleep 1.5; touch "$WORK/go-dump") &
follow "$WORK/dump.bin" dump || fail "dump: $(cat "$WORK/dump.follow")"
expect_finished "$WORK/dump.bin" dump

# A Win32 writer that holds the log open for writing, sharing reading only,
# FIRST records written before the viewer starts: with none, the header
# alone, the viewer waits for the records.
follow_held_writer() {  # NAME FIRST
  local name=$1
  "$WINE_RUN" "$WRITER" "$(wine_path "$WORK/source.bin")" "$(wine_path "$WORK/$name.bin")" "$2" 8000 40 \
    "$(wine_path "$WORK/go-$name")" >"$WORK/$name.out" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 200); do grep -q ready "$WORK/$name.out" 2>/dev/null && break; sleep 0.05; done
  (sleep 1.5; touch "$WORK/go-$name") &
  follow "$WORK/$name.bin" "$name" || fail "$name: $(cat "$WORK/$name.follow")"
  expect_finished "$WORK/$name.bin" "$name"
}
follow_held_writer held 500
follow_held_writer bare 0

# The native zelkscan over a slow rig disk.
if [ "$(id -u)" = 0 ] && [ -e /dev/fuse ] && losetup -f >/dev/null 2>&1; then
  mkdir -p "$WORK/rig-source"
  truncate -s 32M "$WORK/rig-source/disk.img"
  start_medium "$WORK/rig-source" "$WORK/rig" scan_rig.py --every 0.0005
  loop=$(losetup -r --direct-io=on -f --show "$WORK/rig/disk.img")
  LOOPS+=("$loop")
  (sleep 1; "$NATIVE/zelkscan" scan "$loop" -o "$WORK/scan.bin" --block 8 >"$WORK/scan.out" 2>&1) &
  PIDS+=($!)
  for _ in $(seq 100); do [ -s "$WORK/scan.bin" ] && break; sleep 0.05; done
  sleep 0.3
  follow "$WORK/scan.bin" scan || fail "scan: $(cat "$WORK/scan.follow") $(cat "$WORK/scan.out")"
  expect_finished "$WORK/scan.bin" scan
  grep -q "^Конец: " "$WORK/scan.follow" || fail "scan: the header written at the end: $(cat "$WORK/scan.follow")"
else
  echo "the native zelkscan's case needs root, FUSE and loop devices: left out"
fi

# A followed log cut short: the read failure's message naming it.
"$PY" "$ROOT/tools/grow_log.py" "$WORK/source.bin" "$WORK/cut.bin" --first 500 --rate 4000 --go "$WORK/go-cut" \
  >"$WORK/cut.out" &
grower=$!
PIDS+=("$grower")
for _ in $(seq 100); do grep -q ready "$WORK/cut.out" 2>/dev/null && break; sleep 0.05; done
(sleep 1.5; touch "$WORK/go-cut"; sleep 1.5; kill "$grower"; truncate -s 20000 "$WORK/cut.bin") &
follow "$WORK/cut.bin" cut
code=$?
[ "$code" = 3 ] || fail "cut: no message box (vdriver exit code $code): $(cat "$WORK/cut.follow")"
grep -qF "Не удалось прочитать файл \"$(wine_path "$WORK/cut.bin")\"" "$WORK/cut.follow" ||
  fail "cut: the message: $(cat "$WORK/cut.follow")"
for pid in $(pgrep -x winedbg); do
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && fail "cut: Wine's crash handler runs"
done

[ "$FAILURES" = 0 ] && echo "PASS" || exit 1
