#!/bin/sh
# Runs a command while the Linux simulator serves its pty as COM port N of a Wine prefix:
#   with-linux-sim.sh SIM PREFIX N COMMAND [ARGS]
# The command finds the port's name, \\.\COMn, in TICKWELL_TEST_COM_PORT, and the simulator's
# TCP address, HOST:PORT on loopback, in TICKWELL_TEST_LAN.
set -eu
[ $# -ge 4 ] || { echo "usage: $0 SIM PREFIX N COMMAND [ARGS]" >&2; exit 2; }
sim=$1
port_link="$2/dosdevices/com$3"
number=$3
shift 3

# Any free TCP port; the simulator says which. It makes the prefix's link to its pty, which Wine
# follows to the device, and removes it at exit.
said=$(mktemp)
"$sim" --listen 127.0.0.1:0 --pty --pty-link "$port_link" >"$said" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; rm -f "$said"' EXIT
tries=0
until [ -L "$port_link" ] && grep -q '^listening on ' "$said"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "$0: the simulator did not offer its pty at $port_link and its address" >&2
    exit 1
  fi
  sleep 0.05
done
lan=$(sed -n 's/^listening on //p' "$said")
TICKWELL_TEST_COM_PORT="\\\\.\\COM$number" TICKWELL_TEST_LAN="$lan" "$@"
