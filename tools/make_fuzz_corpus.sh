#!/usr/bin/env bash
# Writes the committed seed corpus of the fuzz targets from the sample-log
# writer: small logs of several header lengths and seeds, and for the
# category target the same records behind several sets of bounds. The layout
# and strip targets read sizes and times from any bytes: they start from
# some of the logs, the header target (the console tool's reading) from all
# of them. The settings target starts from a few typed bound texts. The
# analysis targets read every choice from any bytes too: they start from the
# ends of some logs and from runs of one byte.
#   make_fuzz_corpus.sh MAKE_SAMPLE_LOG [OUT]   (OUT: tests/fuzz/corpus)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
writer=$1
out=${2:-$ROOT/tests/fuzz/corpus}
analysis=(slow compare difference map report tables)
for t in log categories layout strip setup header "${analysis[@]}"; do
  rm -rf "${out:?}/$t"
  mkdir -p "$out/$t"
done

log() {  # name, make_sample_log options
  local name=$1; shift
  "$writer" "$out/log/$name" "$@"
}
log standard-1 --records 1
log standard-8 --records 8
log standard-64 --records 64 --seed 7
log length1-4 --records 4 --header-length 1
log length2-4 --records 4 --header-length 2
log length3-4 --records 4 --header-length 3
log length4-16 --records 16 --header-length 4
log length5-16 --records 16 --header-length 5 --seed 3
log length40-24 --records 24 --header-length 40 --seed 9

for name in standard-1 standard-8 standard-64 length40-24; do
  cp "$out/log/$name" "$out/layout/$name"
  cp "$out/log/$name" "$out/strip/$name"
done
# The console tool's reading of the same logs.
cp "$out"/log/* "$out/header/"

# Little-endian 64-bit values as bytes (bash arithmetic is signed 64-bit).
le64() {
  local v i
  for v in "$@"; do
    for i in 0 1 2 3 4 5 6 7; do printf "\\$(printf %03o $(((v >> (8 * i)) & 255)))"; done
  done
}

# Records only: a log with a 4-byte header block, without its length field.
records=$(mktemp)
trap 'rm -f "$records"' EXIT
"$writer" "$records" --records 40 --header-length 4 --seed 5
categories() {  # name, shift, five bounds
  local name=$1 shift=$2; shift 2
  { le64 "$@"; printf "\\$(printf %03o "$shift")"; tail -c +5 "$records"; } >"$out/categories/$name"
}
categories default 0 3000 10000 50000 150000 500000
categories default-shifted 3 3000 10000 50000 150000 500000
categories falling 0 10000 5000 50000 150000 500000
categories equal 7 3000 3000 3000 3000 3000
categories negative 1 -1000 -1 0 1 1000
categories extremes 15 -9223372036854775808 -1 0 9223372036854775806 9223372036854775807

# Bound texts as typed into the settings (NUL between them), then colour bytes.
setup() {  # name, text
  printf "$2" >"$out/setup/$1"
}
setup defaults '3\00010\00050\000150\000500\000\001\002\003\004\005\006\007\010\011\012\013\014'
setup falling '10\0005\00050\000150\000500\000'
setup blanks-signs ' +3\000\t-10\00050x\000\000-\000'
setup limits '9223372036854775\000-9223372036854775\0009223372036854776\000-9223372036854775808\00099999999999999999999\000'

# The analysis targets take their numbers from the end of the input (the
# records' LBAs and times, here) and their texts from its start. A run of
# one byte makes every choice alike: 2, for one, gives runs that end at the
# edges of the passes' largest chunks, so logs of 2^17 records and more.
for t in "${analysis[@]}"; do
  for name in standard-64 length5-16 length40-24; do tail -c 384 "$out/log/$name" >"$out/$t/end-of-$name"; done
  for byte in 0 1 2 3 5 7 128 255; do
    head -c 256 /dev/zero | tr '\0' "\\$(printf %03o "$byte")" >"$out/$t/byte-$byte"
  done
done
