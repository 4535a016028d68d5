#!/usr/bin/env bash
# Runs one libFuzzer target: new inputs go to WORK, the committed seeds in
# SEEDS are only read; a finding is written next to WORK as findings/NAME-*.
#   fuzz-run.sh TARGET SEEDS WORK [libFuzzer options...]
set -euo pipefail
target=$1 seeds=$2 work=$3
shift 3
findings=$(dirname "$work")/../findings
mkdir -p "$work" "$findings"
exec "$target" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$findings/$(basename "$work")-" "$@" "$work" "$seeds"
