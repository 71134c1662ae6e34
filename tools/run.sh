#!/bin/sh
# Starts the simulated gateway in the background, opens Tickwell beside it, and stops the
# gateway when the dialog ends.
set -eu
build=${1:-build}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Tickwell is a desktop program and needs a display; none is set (DISPLAY is empty)." >&2
  exit 1
fi

output=$(mktemp)
trap 'kill "$sim" 2>/dev/null || true; rm -f "$output"' EXIT INT TERM
"$build/sim/tickwell-sim" --listen 127.0.0.1:10003 >"$output" &
sim=$!
for _ in $(seq 50); do
  grep -q '^listening on' "$output" && break
  kill -0 "$sim" 2>/dev/null || { echo "The simulated gateway did not start (is port 10003 in use?)." >&2; exit 1; }
  sleep 0.1
done

echo "Simulated gateway on 127.0.0.1:10003: choose LAN, address 127.0.0.1, port 10003, node 1."
"$build/app/tickwell"
