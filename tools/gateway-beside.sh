# Sourced by the run scripts: the simulated gateway beside the program.

# start_gateway SIM PTY_LINK LOG: starts SIM on 127.0.0.1:10003 with its pty linked at PTY_LINK
# and the outputs drawn switching (in this terminal, or else in LOG), stops it when the script
# ends, and returns once the link is there.
start_gateway() {
  [ -L "$2" ] && rm -f "$2"
  if [ -t 1 ]; then
    "$1" --listen 127.0.0.1:10003 --pty-link "$2" --show &
  else
    "$1" --listen 127.0.0.1:10003 --pty-link "$2" --show >"$3" 2>&1 &
  fi
  sim=$!
  trap 'kill "$sim" 2>/dev/null || true' EXIT INT TERM
  for _ in $(seq 50); do
    [ -L "$2" ] && return 0
    kill -0 "$sim" 2>/dev/null || { echo "The simulated gateway did not start (is port 10003 in use?)." >&2; exit 1; }
    sleep 0.1
  done
  echo "The simulated gateway did not start in time." >&2
  exit 1
}

# say_how_to_try PORT_NAME LOG: what to enter in the dialog.
say_how_to_try() {
  echo "Simulated gateway, node 1 behind it (DO1, DO3 and DO5 enabled):"
  echo "  LAN: choose LAN接続, address 127.0.0.1, port 10003, node 1, and press 接続."
  echo "  USB: choose USB接続; the port \"$1\" is chosen; node 1, 接続."
  echo "  Start/Stop starts the cycling; the outputs switch in the gateway's view."
  [ -t 1 ] || echo "  The gateway's view and frames are in $2 (tail -f it)."
}
