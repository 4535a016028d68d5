# What zelkscan's tests on real devices share (sourced): the failure count
# and checks, and a FUSE medium of tools/ started in the background. The
# caller sets ROOT, PY and WORK, and its trap ends PIDS and unmounts MOUNTS.
FAILURES=0
fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }
# what, expected code, actual code
expect_code() { [ "$3" = "$2" ] || fail "$1: exit code $3, expected $2"; }
# what, file, text
expect_text() { grep -qF -- "$3" "$2" || fail "$1: no «$3» in: $(cat "$2")"; }

# source, mount, the medium's program in tools/ and its options. A session
# of its own: a stop of the test's process group leaves the medium serving
# until the trap has detached the loop devices over it.
start_medium() {
  local source=$1 mount=$2 program=$3; shift 3
  mkdir -p "$mount"
  setsid "$PY" "$ROOT/tools/$program" "$source" "$mount" "$@" >"$WORK/$(basename "$mount").log" 2>&1 &
  PIDS+=($!)
  MOUNTS+=("$mount")
  for _ in $(seq 100); do mountpoint -q "$mount" && return 0; sleep 0.05; done
  echo "the medium at $mount did not come up: $(cat "$WORK/$(basename "$mount").log")" >&2
  exit 1
}
