#!/bin/sh
# Starts the simulated gateway, over TCP and over a pty that the dialog offers as a USB port,
# opens Tickwell beside it, and stops the gateway when the dialog ends.
set -eu
build=$(cd "${1:-build}" && pwd)
. "$(dirname "$0")/gateway-beside.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tickwell is a desktop program and needs a display; none is set (DISPLAY is empty)." >&2
  exit 1
fi

usb="$build/tickwell-usb"
log="$build/tickwell-sim.log"
start_gateway "$build/sim/tickwell-sim" "$usb" "$log"
say_how_to_try "Simulated USB gateway ($usb)" "$log"
"$build/app/tickwell" --port "$usb=Simulated USB gateway"
