#!/usr/bin/env bash
# zelkstat's outputs and inputs of every kind: the log given as the output
# (the same path, a hard link, a symbolic link, another path to it), a FIFO
# or a device as the log, -o through a symbolic link, into a FIFO, onto a
# full device, over a file of mode 0600, onto a folder, to /dev/stdout, and
# a standard output that is full or a pipe closed early.
#   outputs_test.sh ZELKSTAT MAKE_SAMPLE_LOG   (zelkstat.exe: under Wine, in the caller's session)
set -uo pipefail
PROGRAM=$1 MAKE_LOG=$2
. "$(dirname "$0")/tool_run.sh"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
LOG=$DIR/scan.bin
"$MAKE_LOG" "$LOG" --records 300000 >/dev/null
SUM=$(sha256sum <"$LOG")
ENOSPC=$(reason_text 28 112) EPIPE=$(reason_text 32 233)
P() { tool_path "$1"; }
ERR=$DIR/stderr STDOUT=$DIR/stdout

# The log as the output, under any name: refused, the log untouched.
mkdir "$DIR/sub"
ln "$LOG" "$DIR/hard.bin"
ln -s scan.bin "$DIR/link.bin"
for output in "$LOG" "$DIR/hard.bin" "$DIR/link.bin" "$DIR/sub/../scan.bin"; do
  for command in report map; do
    tool "$STDOUT" "$ERR" $command "$(P "$LOG")" -o "$(P "$output")"
    expect_failure "$command -o ${output#$DIR/}" "$ERR" \
      "zelkstat: Файл \"$(P "$output")\" — это сам лог \"$(P "$LOG")\"; лог не перезаписывается" "(one line)"
    [ "$(sha256sum <"$LOG")" = "$SUM" ] || fail "$command -o ${output#$DIR/}: the log changed"
  done
done

# Not a regular file as the log: refused at once; a folder as before.
mkfifo "$DIR/fifo.bin"
for input in "$DIR/fifo.bin" /dev/null; do
  tool "$STDOUT" "$ERR" summary "$(P "$input")"
  [ "$CODE" = 2 ] || fail "summary of $input: exit code $CODE"
  [ "$(head -1 "$ERR")" = "\"$(P "$input")\" не является обычным файлом (это канал, устройство или сокет): лог читается только из файла" ] ||
    fail "summary of $input: $(head -c 300 "$ERR")"
done
tool "$STDOUT" "$ERR" summary "$(P "$DIR/sub")"
expect_failure "summary of a folder" "$ERR" "Не удалсь открыть файл \"$(P "$DIR/sub")\""

# -o through a symbolic link: the link stays, its target gets the report.
echo old >"$DIR/target.html"
ln -s target.html "$DIR/out-link.html"
tool "$STDOUT" "$ERR" report "$(P "$LOG")" -o "$(P "$DIR/out-link.html")"
[ "$CODE" = 0 ] || fail "report through a link: exit code $CODE: $(cat "$ERR")"
[ -L "$DIR/out-link.html" ] || fail "report through a link: the link was replaced"
head -c 15 "$DIR/target.html" | grep -q '<!DOCTYPE html>' || fail "report through a link: the target was not written"

# Into a FIFO: written in place, read by its reader; the FIFO stays.
mkfifo "$DIR/out.fifo"
cat "$DIR/out.fifo" >"$DIR/from-fifo" &
reader=$!
tool "$STDOUT" "$ERR" map "$(P "$LOG")" -o "$(P "$DIR/out.fifo")"
[ "$CODE" = 0 ] || fail "map into a FIFO: exit code $CODE: $(cat "$ERR")"
wait $reader
[ -p "$DIR/out.fifo" ] || fail "map into a FIFO: the FIFO was replaced"
[ "$(head -c 4 "$DIR/from-fifo" | tail -c 3)" = PNG ] || fail "map into a FIFO: the reader got no PNG"

# Onto a full device: the write's error, the device stays.
tool "$STDOUT" "$ERR" report "$(P "$LOG")" -o "$(P /dev/full)"
expect_failure "report -o /dev/full" "$ERR" "zelkstat: Не удалось записать файл \"$(P /dev/full)\"" "$ENOSPC"
[ -c /dev/full ] || fail "/dev/full is no longer a device"

# Onto a folder: a message, the folder as it was.
tool "$STDOUT" "$ERR" report "$(P "$LOG")" -o "$(P "$DIR/sub")"
expect_failure "report -o a folder" "$ERR" "zelkstat: Не удалось записать файл \"$(P "$DIR/sub")\""
[ -d "$DIR/sub" ] && [ -z "$(ls -A "$DIR/sub")" ] || fail "report -o a folder: the folder changed"

# Natively: a replaced file keeps its mode; /dev/stdout is written in place.
if ! is_exe; then
  echo secret >"$DIR/private.html"
  chmod 600 "$DIR/private.html"
  tool "$STDOUT" "$ERR" report "$LOG" -o "$DIR/private.html"
  [ "$CODE" = 0 ] && [ "$(stat -c %a "$DIR/private.html")" = 600 ] || fail "mode 0600: $(stat -c %a "$DIR/private.html")"
  tool "$STDOUT" "$ERR" report "$LOG" -o /dev/stdout
  [ "$CODE" = 0 ] && head -c 15 "$STDOUT" | grep -q '<!DOCTYPE html>' || fail "-o /dev/stdout into a file: $(cat "$ERR")"
  [ "$(ls -A "$DIR" | grep -c zelkstat)" = 0 ] || fail "-o /dev/stdout: a temporary file left"
  size=$("$PROGRAM" report "$LOG" -o /dev/stdout | wc -c)
  [ "$size" = "$(stat -c %s "$STDOUT")" ] || fail "-o /dev/stdout into a pipe: $size bytes"
fi

# A full standard output: every command's message and exit code 2.
for command in "summary LOG" "slow LOG --over 1 --format badblocks" "compare LOG LOG" "report --help"; do
  args=()
  for word in $command; do [ "$word" = LOG ] && args+=("$(P "$LOG")") || args+=("$word"); done
  CODE=0
  if is_exe; then timeout 60 "$WINE_RUN" "$PROGRAM" "${args[@]}" >/dev/full 2>"$ERR" || CODE=$?; sed -i 's/\r$//' "$ERR"
  else timeout 60 "$PROGRAM" "${args[@]}" >/dev/full 2>"$ERR" || CODE=$?; fi
  expect_failure "$command > /dev/full" "$ERR" "Не удалось записать в стандартный вывод" "$ENOSPC"
done

# A pipe whose reader is gone before the long list is out.
CODE=0
if is_exe; then
  { timeout 60 "$WINE_RUN" "$PROGRAM" slow "$(P "$LOG")" --over 1 --format badblocks 2>"$ERR"; echo $? >"$DIR/code"; } | head -c 10 >/dev/null
  sed -i 's/\r$//' "$ERR"
else
  { timeout 60 "$PROGRAM" slow "$LOG" --over 1 --format badblocks 2>"$ERR"; echo $? >"$DIR/code"; } | head -c 10 >/dev/null
fi
CODE=$(cat "$DIR/code")
expect_failure "slow into a closed pipe" "$ERR" "Не удалось записать в стандартный вывод" "$EPIPE"

[ "$(sha256sum <"$LOG")" = "$SUM" ] || fail "the log changed"
[ "$FAILURES" = 0 ] || { echo "$FAILURES failures" >&2; exit 1; }
echo "all cases passed"
