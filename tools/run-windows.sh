#!/bin/sh
# Tickwell.exe under Wine beside the simulated gateway: over TCP, and over the gateway's pty,
# which a Wine prefix of the build offers as COM5, presented to the program as a USB gateway's
# port. The prefix, build-windows/run-prefix, is made on the first run and kept; never ~/.wine.
#   run-windows.sh LINUX_BUILD WINDOWS_BUILD
set -eu
build=$(cd "${1:-build}" && pwd)
win_build=$(cd "${2:-build-windows}" && pwd)
tools=$(cd "$(dirname "$0")" && pwd)
. "$tools/gateway-beside.sh"

if [ -z "${DISPLAY:-}" ]; then
  echo "Tickwell.exe runs under Wine on an X display; none is set (DISPLAY is empty)." >&2
  exit 1
fi

prefix="$win_build/run-prefix"
[ -f "$prefix/system.reg" ] || "$tools/wine-prefix.sh" "$prefix"
wine=wine
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
probe="$win_build/tests/wine/tickwell-probe.exe"

log="$win_build/tickwell-sim.log"
start_gateway "$build/sim/tickwell-sim" "$prefix/dosdevices/com5" "$log"
# Wine lists no device for its COM ports: COM5 is presented as a driver would.
"$wine" "$probe" remove-port COM5 2>/dev/null || true
"$wine" "$probe" add-port "Simulated USB gateway" "USB Serial Port" COM5

say_how_to_try "Simulated USB gateway (COM5)" "$log"
"$wine" "$win_build/app/Tickwell.exe"
