#!/usr/bin/env bash
# zelkscan's benchmarks (as root; not tests): its scan of a fast disk (a
# read-only loop device with direct I/O over a file in /dev/shm) against dd
# reading the same disk with the same block and O_DIRECT, interleaved, best
# of RUNS each, and the ratios (goal <= 1.05); its peak resident memory for
# two sizes of disk (flat in the size); and on the slow rig, how far each
# recorded time of a slow block lies from the rig's sleep (goal within 2 ms).
#   zelkscan_bench.sh ZELKSCAN [SIZE_MIB [RUNS]]
set -euo pipefail
# Its figures are printed with a decimal point, whatever the caller's locale
# (a Wine session's is Russian, whose printf wants a comma).
export LC_ALL=C.UTF-8
ZELKSCAN=$(realpath "$1")
SIZE_MIB=${2:-1024}
RUNS=${3:-5}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BLOCK=256  # sectors: zelkscan's default, 128 KiB

SHM=$(mktemp -d /dev/shm/zelkscan-bench.XXXXXX)
OUT=$(mktemp -d /tmp/zelkscan-bench.XXXXXX)  # the logs, off the scanned medium
LOOPS=() RIG_PID=
cleanup() {
  for loop in "${LOOPS[@]}"; do losetup -d "$loop" 2>/dev/null || true; done
  [ -z "$RIG_PID" ] || { umount "$OUT/rig-mount" 2>/dev/null || true; kill "$RIG_PID" 2>/dev/null || true; }
  rm -rf "$SHM" "$OUT"
}
trap cleanup EXIT
attach() {  # file: a read-only direct-I/O loop device in LOOP
  LOOP=$(losetup -r --direct-io=on -f --show "$1")
  LOOPS+=("$LOOP")
}
seconds() {  # command...: its wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk "BEGIN { print $end - $start }"
}
least() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

head -c $((SIZE_MIB * 1024 * 1024)) /dev/urandom >"$SHM/fast.img"
attach "$SHM/fast.img"
FAST=$LOOP
scan_fast() { rm -f "$OUT/fast.bin"; "$ZELKSCAN" scan "$FAST" -o "$OUT/fast.bin" --block "$BLOCK"; }
dd_fast() { dd if="$FAST" of=/dev/null bs=$((BLOCK * 512)) iflag=direct status=none; }
best_scan= best_dd= ratios=()
for _ in $(seq "$RUNS"); do
  scan=$(seconds scan_fast)
  dd=$(seconds dd_fast)
  best_scan=$(least "$best_scan" "$scan")
  best_dd=$(least "$best_dd" "$dd")
  ratios+=("$(awk "BEGIN { print $scan / $dd }")")
done
# The median of each run's pair as well: on a busy machine the load drifts
# between runs more than within one pair.
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ r[NR] = $1 } END { print (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2 }')
printf 'zelkscan scan of a %d MiB loop device over /dev/shm: %.3f s, dd iflag=direct bs=%d: %.3f s, ratio of the best %.3f, median ratio of %d pairs %.3f (goal <= 1.05)\n' \
  "$SIZE_MIB" "$best_scan" $((BLOCK * 512)) "$best_dd" "$(awk "BEGIN { print $best_scan / $best_dd }")" "$RUNS" "$median"

# Peak resident memory (VmHWM) of whole scans of a small and the large disk.
peak_kib() {  # device
  rm -f "$OUT/peak.bin"
  /usr/bin/time -f '%M' -o "$OUT/peak.txt" "$ZELKSCAN" scan "$1" -o "$OUT/peak.bin" >/dev/null 2>&1 || true
  cat "$OUT/peak.txt"
}
head -c $((16 * 1024 * 1024)) /dev/urandom >"$SHM/small.img"
attach "$SHM/small.img"
printf 'zelkscan peak resident memory: %d KiB for 16 MiB, %d KiB for %d MiB\n' "$(peak_kib "$LOOP")" \
  "$(peak_kib "$FAST")" "$SIZE_MIB"

# The slow rig: every fourth block sleeps 20 ms; the recorded time of each
# against that sleep.
mkdir -p "$OUT/rig" "$OUT/rig-mount"
head -c $((BLOCK * 512 * 64)) /dev/urandom >"$OUT/rig/disk.img"
SLOW=()
for block in $(seq 0 4 63); do SLOW+=(--slow $((block * BLOCK * 512)):$(((block + 1) * BLOCK * 512)):0.02); done
/usr/bin/python3 "$ROOT/tools/scan_rig.py" "$OUT/rig" "$OUT/rig-mount" "${SLOW[@]}" &
RIG_PID=$!
for _ in $(seq 100); do mountpoint -q "$OUT/rig-mount" && break; sleep 0.05; done
attach "$OUT/rig-mount/disk.img"
"$ZELKSCAN" scan "$LOOP" -o "$OUT/rig.bin" 2>/dev/null
python3 - "$OUT/rig.bin" "$BLOCK" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
block = int(sys.argv[2])
times = [struct.unpack_from("<qq", data, at) for at in range(4096, len(data), 16)]
slow = [time - 20000 for lba, time in times if (lba // block) % 4 == 0]
fast = [time for lba, time in times if (lba // block) % 4 != 0]
print(f"slow rig: recorded minus the 20 ms sleep: min {min(slow)} us, max {max(slow)} us, "
      f"mean {sum(slow) / len(slow):.0f} us over {len(slow)} blocks (goal within 2000 us); "
      f"the other blocks: max {max(fast)} us")
PY
