# Sourced by test.sh and run.sh: a private Wine prefix, a display and one
# wineserver kept alive for the session, all ended by wine_session_stop.
#   wine_session_start PREFIX [fresh]   fresh: make the prefix anew (clean HKCU)
#   wine_session_stop
# WINE_SESSION_SCREEN sets the size of the virtual display (default 1280x1024x24).

WINE_SESSION_XVFB_PID=""

# What every Wine program of the project runs with: Russian locale (code
# pages 1251 and 866), no debug output, no Mono or Gecko prompts.
wine_session_env() {
  export WINEPREFIX=$1 WINEDEBUG=-all LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
}

wine_session_start() {
  local prefix fresh=${2:-}
  prefix=$(realpath -m "$1")
  wine_session_env "$prefix"
  if [ -z "${DISPLAY:-}" ]; then
    local n=90
    while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
    Xvfb :$n -screen 0 "${WINE_SESSION_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
    WINE_SESSION_XVFB_PID=$!
    export DISPLAY=:$n
    local i
    for i in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
    [ -e /tmp/.X11-unix/X$n ] || { echo "wine-session: Xvfb did not start" >&2; return 1; }
  fi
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
}

wine_session_stop() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  if [ -n "$WINE_SESSION_XVFB_PID" ]; then
    kill "$WINE_SESSION_XVFB_PID" 2>/dev/null
    wait "$WINE_SESSION_XVFB_PID" 2>/dev/null
    WINE_SESSION_XVFB_PID=""
  fi
  return 0
}
