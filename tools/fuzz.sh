#!/usr/bin/env bash
# The long fuzz campaign: the libFuzzer targets (every one unless named) for SECONDS (all at once,
# one core each), from the committed seeds plus what earlier campaigns found,
# then the source coverage the resulting corpus reaches. Writes a report to
# build/fuzz/campaign/report.txt and fails on any finding.
#   tools/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]   (default 300, every target)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$ROOT/build
SECONDS_PER_TARGET=${1:-300}
[ $# -gt 0 ] && shift

"$ROOT/tools/install-deps.sh"
"$ROOT/tools/build.sh" "$BUILD" fuzz fuzz-cov >/dev/null

OUT=$BUILD/fuzz/campaign
rm -rf "$OUT" "$BUILD/fuzz/findings"
mkdir -p "$OUT"
targets=("$@")
if [ ${#targets[@]} = 0 ]; then
  for exe in "$BUILD"/fuzz/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi

start=$(date +%s)
pids=()
for t in "${targets[@]}"; do
  # shellcheck disable=SC2046  # the target's own options (fuzz.cmake), one word each
  "$ROOT/tools/fuzz-run.sh" "$BUILD/fuzz/fuzz_$t" "$ROOT/tests/fuzz/corpus/$t" "$BUILD/fuzz/corpus/$t" \
    $(cat "$BUILD/fuzz/options/$t" 2>/dev/null) -max_total_time="$SECONDS_PER_TARGET" -seed=$RANDOM >"$OUT/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
seconds=$(($(date +%s) - start))

# Source coverage: the coverage build runs the whole corpus once.
coverage() {  # target: the share of lines each source file under src/ has covered
  local t=$1 raw=$OUT/$t.profraw data=$OUT/$t.profdata
  LLVM_PROFILE_FILE=$raw "$BUILD/fuzz-cov/fuzz_$t" -runs=0 "$BUILD/fuzz/corpus/$t" "$ROOT/tests/fuzz/corpus/$t" \
    >/dev/null 2>&1
  llvm-profdata merge -sparse "$raw" -o "$data"
  llvm-cov report "$BUILD/fuzz-cov/fuzz_$t" -instr-profile="$data" "$ROOT/src" >"$OUT/$t.coverage.txt"
  awk '$1 ~ /\.cpp$/ { printf "%s%s lines %s of %s (%s)", sep, $1, $8 - $9, $8, $10; sep = ", " }' \
    "$OUT/$t.coverage.txt"
}

{
  echo "Fuzz campaign $(date -u +%FT%TZ), $seconds s, $SECONDS_PER_TARGET s per target"
  total=0
  for t in "${targets[@]}"; do
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$OUT/$t.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$OUT/$t.log")
    edges=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$OUT/$t.log" | sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+).*/edges \1, features \2/')
    total=$((total + ${runs:-0}))
    printf '%-12s executions %s (%s/s), %s, corpus %s files; %s\n' "$t" "${runs:-?}" "${rate:-?}" "${edges:-?}" \
      "$(ls "$BUILD/fuzz/corpus/$t" | wc -l)" "$(coverage "$t")"
  done
  echo "total executions $total"
  findings=$(ls "$BUILD/fuzz/findings" 2>/dev/null | wc -l)
  [ "$findings" = 0 ] && echo "findings 0" || echo "findings $findings: build/fuzz/findings"
  echo "per-file coverage: $OUT/<target>.coverage.txt"
} | tee "$OUT/report.txt"
[ "$(ls "$BUILD/fuzz/findings" 2>/dev/null | wc -l)" = 0 ] || status=1
exit $status
