#!/usr/bin/env bash
# Runs the window's real-input tests on a display of 1920 x 1200 in a fresh
# prefix of their own: the tests' shared display is too small for the window
# they size, and the place they leave in the registry is theirs.
#   window_size_test.sh WINDOW_E2E_TESTS_EXE VARARUVIDO_EXE
set -euo pipefail
EXE=$1
export VARARUVIDO_EXE=$2
. "$(dirname "$0")/../../tools/wine-session.sh"
DIR=$(mktemp -d)
trap 'wine_session_stop; rm -rf "$DIR"' EXIT
unset DISPLAY  # not the tests' shared display: one of its own, large enough
WINE_SESSION_SCREEN=1920x1200x24 wine_session_start "$DIR/prefix" fresh
wine "$EXE"
