#!/usr/bin/env bash
# Runs a Windows program under Wine in the session that test.sh (or run.sh)
# has started: its prefix, display and wineserver. ctest's emulator.
: "${WINEPREFIX:?WINEPREFIX is not set: run the tests through ./test.sh}"
: "${DISPLAY:?DISPLAY is not set: run the tests through ./test.sh}"
. "$(dirname "$0")/wine-session.sh"
wine_session_env "$WINEPREFIX"
# Listing a test program's tests has no effects: a start that Wine fails now
# and then (seen once in a fresh prefix) is tried again, its output kept only
# from the start that worked, rather than ending the whole run.
if [ "${*: -1}" = "--gtest_list_tests" ]; then
  for _ in 1 2; do
    if listed=$(wine "$@"); then
      printf '%s\n' "$listed"
      exit 0
    fi
    sleep 1
  done
fi
exec wine "$@"
