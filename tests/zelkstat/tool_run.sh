# Sourced by zelkstat's scripts: runs the program given, native or
# zelkstat.exe under Wine (through tools/wine-run.sh, in the session the
# caller started), with a timeout, and checks what a failed run must show.
#   PROGRAM=... ; . tool_run.sh
: "${PROGRAM:?}"
WINE_RUN=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)/wine-run.sh
export LANG=ru_RU.UTF-8
FAILURES=0

is_exe() { [[ $PROGRAM == *.exe ]]; }

# A Linux path as the program names it (Wine's Z: drive for the exe).
tool_path() {
  if is_exe; then printf 'Z:%s' "${1//\//\\}"; else printf '%s' "$1"; fi
}

# tool OUT ERR ARGS...: the exit code in CODE; a hang is cut at 60 s (124).
tool() {
  local out=$1 err=$2
  shift 2
  CODE=0
  if is_exe; then
    timeout 60 "$WINE_RUN" "$PROGRAM" "$@" >"$out" 2>"$err" || CODE=$?
  else
    timeout 60 "$PROGRAM" "$@" >"$out" 2>"$err" || CODE=$?
  fi
  # Wine's line ends and its own notes are no part of the message.
  if is_exe; then sed -i 's/\r$//' "$err"; fi
}

fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

# The system's text for an errno, in the user's language (natively).
errno_text() { /usr/bin/python3 -c "import locale,os; locale.setlocale(locale.LC_ALL,''); print(os.strerror($1))"; }

# The reason a message gives for a failure: natively strerror's text of
# ERRNO, in the exe Wine's text of the Win32 CODE (from the helper beside it).
#   reason_text ERRNO CODE
reason_text() {
  if is_exe; then
    "$WINE_RUN" "$(dirname "$PROGRAM")/system_text.exe" "$2" | tr -d '\r'
  else
    errno_text "$1"
  fi
}

# expect_failure NAME ERR FIRST_LINE [REASON]: exit code 2, the message's
# first line as given, a reason line after it (REASON exactly when given,
# none at all for "(one line)"), and no crash handler.
expect_failure() {
  local name=$1 err=$2 first=$3 reason=${4-}
  [ "$CODE" = 2 ] || fail "$name: exit code $CODE: $(head -c 400 "$err")"
  grep -q -e 'Unhandled' -e 'winedbg' -e 'AddressSanitizer' -e 'runtime error' "$err" && fail "$name: a crash: $(head -c 400 "$err")"
  local line1 line2
  line1=$(sed -n 1p "$err") line2=$(sed -n 2p "$err")
  [ "$line1" = "$first" ] || fail "$name: first line «$line1», wanted «$first»"
  if [ "$reason" = "(one line)" ]; then
    [ -z "$line2" ] || fail "$name: a second line «$line2»"
  elif [ -n "$reason" ]; then
    [ "$line2" = "$reason" ] || fail "$name: reason «$line2», wanted «$reason»"
  else
    [ -n "$line2" ] || fail "$name: no reason after the message"
  fi
}
