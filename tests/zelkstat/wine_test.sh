#!/usr/bin/env bash
# zelkstat.exe under Wine, beside the native build: the same JSON and long
# lists of compare, slow and zones, the same report, a Cyrillic path and a
# name outside the code page, UTF-8 when redirected to a file, the viewer's
# messages, and the viewer's saved bounds read from its key without ever
# creating it.
#   wine_test.sh ZELKSTAT_EXE NATIVE_ZELKSTAT MAKE_SAMPLE_LOG
set -euo pipefail
EXE=$1 NATIVE=$2 MAKE_LOG=$3
WINE_RUN=$(cd "$(dirname "$0")/../../tools" && pwd)/wine-run.sh
KEY='HKCU\Software\Orvo\ZELKLogViewer'
DIR=$(mktemp -d)
cleanup() {
  "$WINE_RUN" reg delete "$KEY" /f >/dev/null 2>&1 || true
  rm -rf "$DIR"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
key_exists() { "$WINE_RUN" reg query "$KEY" >/dev/null 2>&1; }
# The labels of the six categories in a summary's JSON, one line.
labels() { grep -o '"label":"[^"]*"' "$1" | tr '\n' ' '; }

LOG="$DIR/Лог проверки.bin"
"$MAKE_LOG" "$LOG" --records 30011
WINLOG=$(winepath -w "$LOG")
"$WINE_RUN" reg delete "$KEY" /f >/dev/null 2>&1 || true

# The same JSON as the native build, but for the path as each system names it.
"$WINE_RUN" "$EXE" summary --format json "$WINLOG" >"$DIR/exe.json"
"$NATIVE" summary --format json "$LOG" >"$DIR/native.json"
strip_path() { sed 's/^{"path":"[^"]*",//' "$1"; }
[ "$(strip_path "$DIR/exe.json")" = "$(strip_path "$DIR/native.json")" ] || fail "the JSON differs from the native build's"
EXPECTED_START="{\"path\":\"${WINLOG//\\/\\\\}\","
[[ "$(cat "$DIR/exe.json")" == "$EXPECTED_START"* ]] || fail "the Cyrillic path did not come back: $(head -c 80 "$DIR/exe.json")"

# A name no ANSI code page holds is read, and named exactly in the output
# and in a message.
GREEK="$DIR/Δίσκος 磁盘.bin"
cp "$LOG" "$GREEK"
WINGREEK=$(winepath -w "$GREEK")
"$WINE_RUN" "$EXE" summary "$WINGREEK" >"$DIR/greek.txt" || fail "a log named outside the code page was not read"
grep -qxF "Файл: $WINGREEK" "$DIR/greek.txt" || fail "the name outside the code page did not come back: $(head -1 "$DIR/greek.txt")"
rm "$GREEK"
set +e
"$WINE_RUN" "$EXE" summary "$WINGREEK" >/dev/null 2>"$DIR/greek.err"
code=$?
set -e
[ $code -eq 2 ] || fail "a missing log named outside the code page gave exit code $code"
grep -qF "\"$WINGREEK\"" "$DIR/greek.err" || fail "the message does not name the file exactly: $(cat "$DIR/greek.err")"

# Redirected output is UTF-8, the text form too.
iconv -f UTF-8 -t UTF-8 "$DIR/exe.json" >/dev/null || fail "JSON output is not UTF-8"
"$WINE_RUN" "$EXE" summary "$WINLOG" >"$DIR/exe.txt"
iconv -f UTF-8 -t UTF-8 "$DIR/exe.txt" >/dev/null || fail "text output is not UTF-8"
grep -q '^Записей: 30011$' "$DIR/exe.txt" || fail "no record count in the text: $(head -c 300 "$DIR/exe.txt")"
grep -q '^  Накопитель: НМД-3500АС, интерфейс SATA' "$DIR/exe.txt" || fail "no header text"
grep -q '^  больше ' "$DIR/exe.txt" || fail "no category labels"

# The long lists, formatted on several threads, in the native build's bytes
# (times halfway between hundredths included): compare and slow in text and
# CSV, but for the paths as each system names them.
# More than one piece of rows (16384) in each list.
OLDER="$DIR/Старый лог.bin" NEWER="$DIR/Новый лог.bin"
"$MAKE_LOG" "$OLDER" --records 200003 --seed 3
"$MAKE_LOG" "$NEWER" --records 200003 --seed 2
WINOLDER=$(winepath -w "$OLDER") WINNEWER=$(winepath -w "$NEWER")
for format in text csv; do
  "$WINE_RUN" "$EXE" compare --format $format --threads 3 "$WINOLDER" "$WINNEWER" | tail -n +3 >"$DIR/exe.list"
  "$NATIVE" compare --format $format --threads 1 "$OLDER" "$NEWER" | tail -n +3 >"$DIR/native.list"
  cmp -s "$DIR/exe.list" "$DIR/native.list" || fail "compare --format $format differs from the native build's"
  [ "$(wc -l <"$DIR/native.list")" -gt 20000 ] || fail "too few worse ranges: $(wc -l <"$DIR/native.list")"
  "$WINE_RUN" "$EXE" slow --over 3 --format $format --threads 3 "$WINNEWER" | tail -n +2 >"$DIR/exe.list"
  "$NATIVE" slow --over 3 --format $format --threads 1 "$NEWER" | tail -n +2 >"$DIR/native.list"
  cmp -s "$DIR/exe.list" "$DIR/native.list" || fail "slow --format $format differs from the native build's"
  [ "$(wc -l <"$DIR/native.list")" -gt 20000 ] || fail "too few slow ranges: $(wc -l <"$DIR/native.list")"
  "$WINE_RUN" "$EXE" zones --zones 333 --format $format --threads 3 "$WINNEWER" | tail -n +2 >"$DIR/exe.list"
  "$NATIVE" zones --zones 333 --format $format --threads 1 "$NEWER" | tail -n +2 >"$DIR/native.list"
  cmp -s "$DIR/exe.list" "$DIR/native.list" || fail "zones --format $format differs from the native build's"
done
"$WINE_RUN" "$EXE" zones --format json "$WINNEWER" >"$DIR/exe-zones.json"
"$NATIVE" zones --format json "$NEWER" >"$DIR/native-zones.json"
[ "$(strip_path "$DIR/exe-zones.json")" = "$(strip_path "$DIR/native-zones.json")" ] || fail "zones' JSON differs from the native build's"

# The report names the log by its file name: the same bytes from the
# Windows path and the Linux one.
"$WINE_RUN" "$EXE" report "$WINNEWER" -o "$(winepath -w "$DIR/exe.html")"
"$NATIVE" report "$NEWER" -o "$DIR/native.html"
cmp -s "$DIR/exe.html" "$DIR/native.html" || fail "the report differs from the native build's"

# A bad file: exit code 2 and the viewer's message with the system's text, in UTF-8.
code=0
"$WINE_RUN" "$EXE" summary 'Z:\no\such\лог.bin' >"$DIR/out" 2>"$DIR/err" || code=$?
[ "$code" = 2 ] || fail "missing log: exit code $code"
head -1 "$DIR/err" | tr -d '\r' | grep -qxF 'Не удалсь открыть файл "Z:\no\such\лог.bin"' || fail "missing log: $(cat "$DIR/err")"
code=0
"$WINE_RUN" "$EXE" summary >"$DIR/out" 2>"$DIR/err" || code=$?
[ "$code" = 1 ] && grep -q 'Использование: zelkstat' "$DIR/err" || fail "no usage for wrong arguments (exit $code)"

# The version, and a Russian message of the range for a wrong thread count.
[ "$("$WINE_RUN" "$EXE" --version | tr -d '\r')" = "zelkstat 1.08" ] || fail "no version"
code=0
"$WINE_RUN" "$EXE" summary --threads 0 "$WINLOG" >"$DIR/out" 2>"$DIR/err" || code=$?
[ "$code" = 1 ] && grep -qF 'Неверное значение «0» параметра --threads: нужно целое число от 1 до 1024' "$DIR/err" ||
  fail "--threads 0: exit $code, $(cat "$DIR/err")"

# A header that would clear the terminal and ring: shown escaped, never raw.
HOSTILE="$DIR/hostile.bin"
printf '\x0f\x00\x00\x00\x1b[2J\x07disk\x00\x7f\x00\x00\x00\x00\x00\x00\x00\x00\xe8\x03\x00\x00\x00\x00\x00\x00' >"$HOSTILE"
"$WINE_RUN" "$EXE" summary "$(winepath -w "$HOSTILE")" >"$DIR/hostile.txt"
grep -qF '  \x1B[2J\x07disk\x00\x7F' "$DIR/hostile.txt" || fail "header not escaped: $(cat -v "$DIR/hostile.txt")"
[ "$(tr -d '\t\r\n\040-\176\200-\377' <"$DIR/hostile.txt" | wc -c)" = 0 ] || fail "a raw control in: $(cat -v "$DIR/hostile.txt")"

# A summary of several goes past a bad log: the CSV head once, both readable logs, the message, exit 2.
code=0
"$WINE_RUN" "$EXE" summary --format csv "$WINLOG" 'Z:\no\such\лог.bin' "$(winepath -w "$HOSTILE")" >"$DIR/out" 2>"$DIR/err" || code=$?
[ "$code" = 2 ] && grep -qF 'Не удалсь открыть файл' "$DIR/err" || fail "summary of several: exit $code, $(cat "$DIR/err")"
[ "$(grep -c '^path,header,' "$DIR/out")" = 1 ] && grep -qF "${WINLOG}," "$DIR/out" && grep -qF 'hostile.bin,' "$DIR/out" ||
  fail "summary of several: not both readable logs: $(cut -c 1-60 "$DIR/out")"

# Logs of other disks: the warning, the comparison, and 2 with --fail-if-worse.
code=0
"$WINE_RUN" "$EXE" compare --fail-if-worse "$WINLOG" "$(winepath -w "$HOSTILE")" >"$DIR/out" 2>"$DIR/err" || code=$?
[ "$code" = 2 ] && grep -qF 'похоже, сняты с разных дисков' "$DIR/err" && grep -q '^Итоги по категориям:' "$DIR/out" ||
  fail "compare of other disks: exit $code, $(cat "$DIR/err")"

# No key: the defaults, and the key is still absent afterwards.
key_exists && fail "the key exists before the test"
[ "$(labels "$DIR/exe.json")" = '"label":"≤3" "label":"≤10" "label":"≤50" "label":"≤150" "label":"≤500" "label":"больше" ' ] ||
  fail "default labels: $(labels "$DIR/exe.json")"
key_exists && fail "zelkstat created the viewer's key"

# Saved bounds are used; --bounds goes before them.
i=1
for bound in 1000 2000 4000 8000 16000; do
  "$WINE_RUN" reg add "$KEY" /v Range$i /t REG_QWORD /d $bound /f >/dev/null 2>&1
  i=$((i + 1))
done
"$WINE_RUN" "$EXE" summary --format json "$WINLOG" >"$DIR/saved.json"
[ "$(labels "$DIR/saved.json")" = '"label":"≤1" "label":"≤2" "label":"≤4" "label":"≤8" "label":"≤16" "label":"больше" ' ] ||
  fail "saved bounds not used: $(labels "$DIR/saved.json")"
"$WINE_RUN" "$EXE" summary --format json --bounds 5,6,7,8,9 "$WINLOG" >"$DIR/option.json"
[ "$(labels "$DIR/option.json")" = '"label":"≤5" "label":"≤6" "label":"≤7" "label":"≤8" "label":"≤9" "label":"больше" ' ] ||
  fail "--bounds did not win: $(labels "$DIR/option.json")"
echo "zelkstat.exe: all checks passed"
