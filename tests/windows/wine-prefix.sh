#!/usr/bin/env bash
# Makes the Wine prefix that the Windows tests share and starts its server,
# which stays until "stop", so that no test pays for Wine's start-up; "stop"
# ends the server. A server that went away between two tests would be
# started again by the next test's program, with Wine's services (which then
# inherit that program's standard error and faked clock) and all their
# start-up inside that test. ARCH is win64 (the
# default: wine64's prefix) or win32 (a 32-bit Windows for Wine's 32-bit
# loader).
# Usage: wine-prefix.sh start|stop PREFIX [ARCH]
set -eu
action=$1
export WINEPREFIX=$2 WINEDEBUG=-all
# No Mono or Gecko: the door needs neither, and their installers would ask.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY
case ${3:-win64} in
  win64) wine=/usr/lib/wine/wine64 ;;
  win32) wine=/usr/lib/wine/wine; export WINEARCH=win32 ;;
  *) echo "unknown Windows architecture: $3"; exit 1 ;;
esac
server=/usr/lib/wine/wineserver
case $action in
  start)
    # A 64-bit prefix made before 32-bit Wine was installed has no 32-bit
    # Windows in it, and Wine's own late install of that stalls the first
    # 32-bit program: such a prefix is made anew.
    if [ "${3:-win64}" = win64 ] && [ -f "$WINEPREFIX/system.reg" ] && [ -e /usr/lib/wine/wine ] &&
       [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
      "$server" --kill 2>/dev/null || true
      rm -rf "$WINEPREFIX"
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      "$wine" wineboot --init >/dev/null 2>&1 || true
      "$server" --wait
    fi
    [ -f "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix made in $WINEPREFIX"; exit 1; }
    # Its own output goes nowhere: the server outlives this script. A server
    # of an earlier run that is still going away is waited for.
    for attempt in 1 2 3 4 5; do
      "$server" --persistent </dev/null >/dev/null 2>&1 && break
      "$server" --kill 2>/dev/null || true
      "$server" --wait 2>/dev/null || true
      [ "$attempt" -lt 5 ] || { echo "the Wine server of $WINEPREFIX did not start"; exit 1; }
    done
    # The first program of a session starts Wine's own services, which
    # stay and would hold that program's output open: they start here.
    "$wine" wineboot </dev/null >/dev/null 2>&1
    # In a 64-bit prefix the first 32-bit program starts the 32-bit side of
    # those services: that happens here too, not in a test's door.
    if [ "${3:-win64}" = win64 ] && [ -e /usr/lib/wine/wine ]; then
      /usr/lib/wine/wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    fi
    ;;
  stop)
    "$server" --kill 2>/dev/null || true
    ;;
esac
