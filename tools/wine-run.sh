#!/usr/bin/env bash
# Runs a Windows program under Wine with the test environment. test.sh prepares
# the prefix, the display and the wineserver and exports them; the defaults
# here let a single test be started by hand from a build tree.
: "${WINEPREFIX:?WINEPREFIX is not set: run the tests through ./test.sh}"
: "${DISPLAY:?DISPLAY is not set: run the tests through ./test.sh}"
export WINEPREFIX DISPLAY
export WINEDEBUG=-all LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
