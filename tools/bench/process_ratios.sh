#!/usr/bin/env bash
# Whole zelkstat processes against plain passes over the same logs, from the
# page cache: each command and its reference run in turn RUNS times, and
# the medians of their times and of the runs' ratios are printed, with the
# least and largest ratio (the machine is shared: the spread says how far
# to trust a figure). The reference maps each log the command reads and
# sums its times on as many threads.
#   process_ratios.sh ZELKSTAT MAP_SUM LOG RESCAN OTHER [RUNS]
set -euo pipefail
ZELKSTAT=$1 MAP_SUM=$2 LOG=$3 RESCAN=$4 OTHER=$5 RUNS=${6:-9}
OUT=$(mktemp -d)
HOLDER=
trap '[ -z "$HOLDER" ] || kill "$HOLDER"; rm -rf "$OUT"' EXIT
# A log of 2^20 records: the first ones of LOG under its header, where a
# cost that does not shrink with the log shows.
LOG_2E20=$OUT/log-2e20.bin
head -c $(( $(od -An -tu4 -N4 "$LOG") + (16 << 20) )) "$LOG" >"$LOG_2E20"
# The logs stay in the page cache throughout (the kernel's reclaim of cold
# file pages would otherwise send some runs to the disk).
exec 3< <(exec /usr/bin/python3 "$(dirname "$0")/hold_pages.py" "$LOG" "$RESCAN" "$OTHER" "$LOG_2E20")
HOLDER=$!
read -r _ <&3

seconds() {  # command...: its wall time, its output dropped
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(( end - start ))e-9"
}
plain() { for log in "$@"; do "$MAP_SUM" "$log"; done; }

# name, goal, the logs the reference passes over (apart by commas), then the command.
ratio() {
  local name=$1 goal=$2 refs; shift 2
  IFS=, read -r -a refs <<<"$1"; shift
  "$@" >/dev/null; plain "${refs[@]}" >/dev/null  # into the page cache
  local times=() references=() ratios=()
  for _ in $(seq "$RUNS"); do
    local t r
    t=$(seconds "$@"); r=$(seconds plain "${refs[@]}")
    times+=("$t"); references+=("$r"); ratios+=("$(awk "BEGIN { print $t / $r }")")
  done
  median() { printf '%s\n' "$@" | awk '{ print $1 + 0 }' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  least() { printf '%s\n' "$@" | awk '{ print $1 + 0 }' | sort -g | head -1; }
  most() { printf '%s\n' "$@" | awk '{ print $1 + 0 }' | sort -g | tail -1; }
  printf '%-30s %8.1f ms, plain %8.1f ms: %5.2f x (%.2f to %.2f over %d runs; goal <= %s)\n' "$name" \
    "$(awk "BEGIN { print $(median "${times[@]}") * 1000 }")" "$(awk "BEGIN { print $(median "${references[@]}") * 1000 }")" \
    "$(median "${ratios[@]}")" "$(least "${ratios[@]}")" "$(most "${ratios[@]}")" "$RUNS" "$goal"
}

echo "zelkstat against plain passes on ${ZELK_THREADS:-$(nproc)} threads:"
ratio "summary" 1.5 "$LOG" "$ZELKSTAT" summary "$LOG"
ratio "map (1024 x 1024 PNG)" 1.5 "$LOG" "$ZELKSTAT" map "$LOG" -o "$OUT/map.png"
ratio "compare of a rescan" 1.5 "$LOG,$RESCAN" "$ZELKSTAT" compare "$LOG" "$RESCAN"
ratio "compare of unrelated logs" 2.5 "$LOG,$OTHER" "$ZELKSTAT" compare "$LOG" "$OTHER"
ratio "slow --over 150" 1.3 "$LOG" "$ZELKSTAT" slow --over 150 "$LOG"
ratio "report" 2.0 "$LOG" "$ZELKSTAT" report "$LOG" -o "$OUT/report.html"
ratio "summary of 2^20 records" 1.5 "$LOG_2E20" "$ZELKSTAT" summary "$LOG_2E20"
