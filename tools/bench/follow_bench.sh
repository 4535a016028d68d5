#!/usr/bin/env bash
# follow_bench.exe under Wine, with the processor time of each of its phases
# also read from the viewer's own Linux process (/proc: user and system
# time), which counts what Wine's GetProcessTimes of another process may not.
# The viewer's time is sampled every 200 ms; the bench prints each phase's
# bounds in Unix seconds.
#   follow_bench.sh FOLLOW_BENCH_EXE VARARUVIDO_EXE   (in a Wine session)
set -uo pipefail
BENCH=$1 EXE=$(realpath "$2")
DIR=$(mktemp -d)
SAMPLER=""
trap '[ -n "$SAMPLER" ] && kill "$SAMPLER" 2>/dev/null; rm -rf "$DIR"' EXIT
# "SECONDS TICKS" lines of the viewer started by this run: the only process
# whose command line names this run's folder.
sample() {
  local pid=""
  while [ -z "$pid" ]; do
    pid=$(pgrep -f "vararuvido\.exe.*$(basename "$DIR").growing\.bin" | head -1)
    sleep 0.1
  done
  while [ -r "/proc/$pid/stat" ]; do
    echo "$(date +%s.%N) $(awk '{ print $14 + $15 }' "/proc/$pid/stat")"
    sleep 0.2
  done
}
sample >"$DIR/samples" &
SAMPLER=$!
VARARUVIDO_EXE=$EXE wine "$BENCH" "Z:${DIR//\//\\}" | tr -d '\r' >"$DIR/report"
grep -v '^phase ' "$DIR/report"
HZ=$(getconf CLK_TCK)
grep '^phase ' "$DIR/report" | while read -r _ name from to; do
  LC_ALL=C awk -v from="$from" -v to="$to" -v hz="$HZ" -v name="$name" '
    $1 >= from && first == "" { first = $1; firstTicks = $2 }
    $1 <= to { last = $1; lastTicks = $2 }
    END { if (last > first) printf "processor, %s, the viewer'"'"'s Linux process: %.2f %% of one core\n", name, (lastTicks - firstTicks) / hz / (last - first) * 100 }' "$DIR/samples"
done
