#!/bin/sh
# Starts the simulated gateway, over TCP and over a pty that the dialog offers as a USB port,
# opens Tickwell beside it, and stops the gateway when the dialog ends.
set -eu
build=$(cd "${1:-build}" && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tickwell is a desktop program and needs a display; none is set (DISPLAY is empty)." >&2
  exit 1
fi

usb="$build/tickwell-usb"
log="$build/tickwell-sim.log"
[ -L "$usb" ] && rm -f "$usb"
sim_args="--listen 127.0.0.1:10003 --pty-link $usb --show"
if [ -t 1 ]; then
  # The outputs are drawn switching in this terminal, below the frames the gateway sees.
  "$build/sim/tickwell-sim" $sim_args &
else
  "$build/sim/tickwell-sim" $sim_args >"$log" 2>&1 &
fi
sim=$!
trap 'kill "$sim" 2>/dev/null || true' EXIT INT TERM
for _ in $(seq 50); do
  [ -L "$usb" ] && break
  kill -0 "$sim" 2>/dev/null || { echo "The simulated gateway did not start (is port 10003 in use?)." >&2; exit 1; }
  sleep 0.1
done
[ -L "$usb" ] || { echo "The simulated gateway did not start in time." >&2; exit 1; }

echo "Simulated gateway, node 1 behind it (DO1, DO3 and DO5 enabled):"
echo "  LAN: choose LAN接続, address 127.0.0.1, port 10003, node 1, and press 接続."
echo "  USB: choose USB接続; the port \"Simulated USB gateway ($usb)\" is chosen; node 1, 接続."
echo "  Start/Stop starts the cycling; the outputs switch in the gateway's view."
[ -t 1 ] || echo "  The gateway's view and frames are in $log (tail -f it)."
"$build/app/tickwell" --port "$usb=Simulated USB gateway"
