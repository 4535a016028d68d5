# Sourced by test.sh and run.sh: a private Wine prefix, a display and one
# wineserver kept alive for the session, all ended by wine_session_stop.
#   wine_session_start PREFIX [fresh]   fresh: make the prefix anew (clean HKCU)
#   wine_session_display                 only the display (when DISPLAY is unset)
#   wine_session_stop
# WINE_SESSION_SCREEN sets the size of the virtual display (default 1280x1024x24).

WINE_SESSION_XVFB_PID=""
WINE_SESSION_KEEPER_PID=""

# What every Wine program of the project runs with: Russian locale (code
# pages 1251 and 866), no debug output, no Mono or Gecko prompts.
wine_session_env() {
  export WINEPREFIX=$1 WINEDEBUG=-all LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
}

# A virtual display of the session's own unless DISPLAY names one. Sessions
# started at once may pick the same free number: the display is ours only if
# our Xvfb is still running once the socket is there, else the next is tried.
wine_session_display() {
  [ -z "${DISPLAY:-}" ] || return 0
  local n=90 i
  while [ $n -lt 400 ]; do
    while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
    Xvfb :$n -screen 0 "${WINE_SESSION_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
    WINE_SESSION_XVFB_PID=$!
    for i in $(seq 100); do
      [ -e /tmp/.X11-unix/X$n ] || ! kill -0 "$WINE_SESSION_XVFB_PID" 2>/dev/null && break
      sleep 0.1
    done
    sleep 0.2  # a second server on the same number gives up at once
    if kill -0 "$WINE_SESSION_XVFB_PID" 2>/dev/null && [ -e /tmp/.X11-unix/X$n ]; then
      export DISPLAY=:$n
      return 0
    fi
    wait "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
    n=$((n + 1))
  done
  WINE_SESSION_XVFB_PID=""
  echo "wine-session: Xvfb did not start" >&2
  return 1
}

wine_session_start() {
  local prefix fresh=${2:-}
  prefix=$(realpath -m "$1")
  wine_session_env "$prefix"
  wine_session_display
  if [ -n "$fresh" ] && [ -d "$prefix" ]; then
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
  fi
  mkdir -p "$prefix"
  wineserver -p  # stays up between programs: a cold start costs a second each
  if [ ! -f "$prefix/system.reg" ]; then
    echo "wine-session: making the Wine prefix $prefix"
    wineboot -i >/dev/null 2>&1
    # Unmanaged windows: without a window manager, managed ones stall on every hide.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  else
    # Start the prefix's own background programs here, away from any pipe:
    # begun by a test program, they keep its output open until they end.
    wineboot >/dev/null 2>&1
  fi
  wine_session_keep_desktop
}

# A console program that waits out the session, away from any pipe. It keeps
# Wine's desktop process up, which otherwise ends after a while without
# programs and is then started anew by the next program that needs it: a
# test program, whose output it then holds open, so that ctest waits for it
# until the test's timeout.
wine_session_keep_desktop() {
  wine ping.exe -n 100000000 127.0.0.1 </dev/null >/dev/null 2>&1 &
  WINE_SESSION_KEEPER_PID=$!
}

wine_session_stop() {
  # Safe under set -e: no server or an Xvfb already gone is no failure.
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  if [ -n "$WINE_SESSION_KEEPER_PID" ]; then
    kill "$WINE_SESSION_KEEPER_PID" 2>/dev/null || true
    wait "$WINE_SESSION_KEEPER_PID" 2>/dev/null || true
    WINE_SESSION_KEEPER_PID=""
  fi
  if [ -n "$WINE_SESSION_XVFB_PID" ]; then
    kill "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
    wait "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
    WINE_SESSION_XVFB_PID=""
  fi
  return 0
}
