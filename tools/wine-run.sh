#!/usr/bin/env bash
# Runs a Windows program under Wine in the session that test.sh (or run.sh)
# has started: its prefix, display and wineserver. ctest's emulator.
: "${WINEPREFIX:?WINEPREFIX is not set: run the tests through ./test.sh}"
: "${DISPLAY:?DISPLAY is not set: run the tests through ./test.sh}"
. "$(dirname "$0")/wine-session.sh"
wine_session_env "$WINEPREFIX"
exec wine "$@"
