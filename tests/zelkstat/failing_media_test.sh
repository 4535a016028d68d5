#!/usr/bin/env bash
# zelkstat on a medium that fails (tools/failing_mount.py): every command on
# a log whose reads fail at the first page or in the middle, after some
# reads while the pass runs, that shrinks or vanishes under the pass; and
# outputs to a full medium. Each run: the read-failure (or write-failure)
# message with the system's reason, exit code 2, no crash, no hang, no
# output or temporary file, an earlier output file unchanged, the log's
# source unchanged. The cases that race with the pass run
# FAILING_MEDIA_RUNS times (default 3).
#   failing_media_test.sh ZELKSTAT MAKE_SAMPLE_LOG   (zelkstat.exe: under Wine, in the caller's session)
set -uo pipefail
PROGRAM=$1 MAKE_LOG=$2
RUNS=${FAILING_MEDIA_RUNS:-3}
. "$(dirname "$0")/tool_run.sh"
MOUNTER=$(cd "$(dirname "$0")/../../tools" && pwd)/failing_mount.py

if [ ! -e /dev/fuse ] || [ "$(id -u)" != 0 ] || ! /usr/bin/python3 -c 'import fusepy' 2>/dev/null; then
  echo "SKIP: the failing medium needs root, /dev/fuse and Debian's python3-fusepy"
  exit 77
fi

DIR=$(mktemp -d) SRC= MNT= OUT= MOUNT_PID=
SRC=$DIR/src MNT=$DIR/mnt OUT=$DIR/out
mkdir -p "$SRC/nospace" "$MNT" "$OUT"
cleanup() {
  mountpoint -q "$MNT" && umount "$MNT"
  [ -n "$MOUNT_PID" ] && wait "$MOUNT_PID" 2>/dev/null
  rm -rf "$DIR"
}
trap cleanup EXIT

# A few MiB, so that a pass runs on several threads and reads many pieces.
"$MAKE_LOG" "$SRC/base.bin" --records 300000 >/dev/null
"$MAKE_LOG" "$SRC/old.bin" --records 300000 --seed 2 >/dev/null
SIZE=$(stat -c %s "$SRC/base.bin")
SUM=$(sha256sum <"$SRC/base.bin") OLD_SUM=$(sha256sum <"$SRC/old.bin")

/usr/bin/python3 "$MOUNTER" "$SRC" "$MNT" &
MOUNT_PID=$!
for _ in $(seq 100); do mountpoint -q "$MNT" && break; sleep 0.1; done
mountpoint -q "$MNT" || { echo "FAIL: the failing medium did not mount" >&2; exit 1; }

# A failed read (Wine gives an EIO as a device not ready), a full medium, a
# file shorter than when it was opened.
EIO=$(reason_text 5 21) ENOSPC=$(reason_text 28 112)
SHRANK="Файл стал короче, чем при открытии."
is_exe && SHRANK=$("$WINE_RUN" "$(dirname "$PROGRAM")/system_text.exe" 38 | tr -d '\r')
read_failed() { printf 'Не удалось прочитать файл "%s"' "$(tool_path "$1")"; }

# The commands, each with LOG where the failing log goes.
COMMANDS=(
  "summary LOG"
  "slow LOG --over 100"
  "map LOG -o OUT/map.png"
  "report LOG -o OUT/report.html"
  "compare OLD LOG"
)

# run_case KIND NAME REASON: every command on a fresh file named NAME (the
# medium counts reads per name); an earlier output file every other run.
run_case() {
  local kind=$1 name=$2 reason=$3 run command
  for run in $(seq "$4"); do
    for command in "${COMMANDS[@]}"; do
      local file="$name.$run.${command%% *}.bin"
      # A shrink truncates its source: a copy; the others share base.bin's bytes.
      if [[ $name == shrink* ]]; then cp "$SRC/base.bin" "$SRC/$file"; else ln "$SRC/base.bin" "$SRC/$file"; fi
      local earlier=
      if ((run % 2 == 0)); then
        earlier=earlier
        echo "$earlier" >"$OUT/map.png"
        echo "$earlier" >"$OUT/report.html"
      fi
      local args=() word
      for word in $command; do
        case $word in
          LOG) args+=("$(tool_path "$MNT/$file")") ;;
          OLD) args+=("$(tool_path "$SRC/old.bin")") ;;
          OUT/*) args+=("$(tool_path "$OUT/${word#OUT/}")") ;;
          *) args+=("$word") ;;
        esac
      done
      local what="$kind, run $run: ${command%% *}"
      tool "$DIR/stdout" "$DIR/stderr" "${args[@]}"
      expect_failure "$what" "$DIR/stderr" "$(read_failed "$MNT/$file")" "$reason"
      [ -s "$DIR/stdout" ] && fail "$what: output written: $(head -c 200 "$DIR/stdout")"
      local left
      left=$(ls -A "$OUT" | tr '\n' ' ')
      if [ -n "$earlier" ]; then
        [ "$left" = "map.png report.html " ] || fail "$what: left in the output folder: $left"
        [ "$(cat "$OUT/map.png" "$OUT/report.html")" = "$earlier"$'\n'"$earlier" ] || fail "$what: the earlier output changed"
      else
        [ -z "$left" ] || fail "$what: left in the output folder: $left"
      fi
      rm -f "$OUT"/* "$SRC/$file"
    done
  done
}

# Fixed places fail the same every time: one run each.
run_case "EIO in the first page" eio-at-100 "$EIO" 1
run_case "EIO in the middle" "eio-at-$((SIZE / 2))" "$EIO" 1
# The rest strike while the pass runs (a read is up to 128 KiB).
run_case "EIO after 6 reads" eio-after-6 "$EIO" "$RUNS"
run_case "shrink after 6 reads" "shrink-after-6-to-$((SIZE / 2 + 100))" "$SHRANK" "$RUNS"
run_case "vanish after 6 reads" vanish-after-6 "$EIO" "$RUNS"
[ "$(sha256sum <"$SRC/base.bin")" = "$SUM" ] || fail "the log's source changed"
[ "$(sha256sum <"$SRC/old.bin")" = "$OLD_SUM" ] || fail "the old log changed"

# A full medium as the output's: the write-failure message, the earlier file kept.
for command in "map png" "report html"; do
  set -- $command
  target="$MNT/nospace/$1.$2"
  for earlier in "" "earlier"; do
    rm -f "$SRC/nospace/"*
    [ -n "$earlier" ] && echo earlier >"$SRC/nospace/$1.$2"
    tool "$DIR/stdout" "$DIR/stderr" "$1" "$(tool_path "$SRC/base.bin")" -o "$(tool_path "$target")"
    expect_failure "$1 into a full medium${earlier:+ over an earlier file}" "$DIR/stderr" \
      "zelkstat: Не удалось записать файл \"$(tool_path "$target")\"" "$ENOSPC"
    left=$(ls -A "$SRC/nospace" | tr '\n' ' ')
    if [ -n "$earlier" ]; then
      [ "$left" = "$1.$2 " ] && [ "$(cat "$SRC/nospace/$1.$2")" = earlier ] || fail "$1: the earlier file changed or a file was left: $left"
    else
      [ -z "$left" ] || fail "$1 into a full medium: left $left"
    fi
  done
done

[ "$FAILURES" = 0 ] || { echo "$FAILURES failures" >&2; exit 1; }
echo "all cases passed ($RUNS runs of the racing ones)"
