#!/bin/sh
# Tickwell.exe under Wine beside the simulated gateway: over TCP, and over the gateway's pty,
# which a Wine prefix of the build offers as COM5, presented to the program as a USB gateway's
# port. The prefix, build-windows/run-prefix, is made on the first run and kept; never ~/.wine.
#   run-windows.sh LINUX_BUILD WINDOWS_BUILD
set -eu
build=$(cd "${1:-build}" && pwd)
win_build=$(cd "${2:-build-windows}" && pwd)
tools=$(cd "$(dirname "$0")" && pwd)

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

port_link="$prefix/dosdevices/com5"
log="$win_build/tickwell-sim.log"
[ -L "$port_link" ] && rm -f "$port_link"
sim_args="--listen 127.0.0.1:10003 --pty-link $port_link --show"
if [ -t 1 ]; then
  "$build/sim/tickwell-sim" $sim_args &
else
  "$build/sim/tickwell-sim" $sim_args >"$log" 2>&1 &
fi
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT INT TERM
for _ in $(seq 50); do
  [ -L "$port_link" ] && break
  kill -0 "$sim" 2>/dev/null || { echo "The simulated gateway did not start (is port 10003 in use?)." >&2; exit 1; }
  sleep 0.1
done
[ -L "$port_link" ] || { echo "The simulated gateway did not start in time." >&2; exit 1; }

# Wine lists no device for its COM ports: COM5 is presented as a driver would, once.
"$wine" "$probe" remove-port COM5 2>/dev/null || true
"$wine" "$probe" add-port "Simulated USB gateway" "USB Serial Port" COM5

echo "Simulated gateway, node 1 behind it (DO1, DO3 and DO5 enabled):"
echo "  LAN: choose LAN接続, address 127.0.0.1, port 10003, node 1, and press 接続."
echo "  USB: choose USB接続; the port \"Simulated USB gateway (COM5)\" is chosen; node 1, 接続."
echo "  Start/Stop starts the cycling; the outputs switch in the gateway's view."
[ -t 1 ] || echo "  The gateway's view and frames are in $log (tail -f it)."
"$wine" "$win_build/app/Tickwell.exe"
