#!/bin/sh
# Runs a Windows program with windows under Wine, in a fresh prefix and on a virtual display of
# its own: a prefix's desktop belongs to the display of its first program, so a program with
# windows cannot share one with tests that run without a display.
#   on_own_desktop.sh PREFIX_SCRIPT WINE PROGRAM [ARGS]
set -eu
prefix_script=$1
wine=$2
shift 2
dir=$(mktemp -d)
export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
# The server picks a free display number itself, so that runs side by side never meet.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
until [ -s "$dir/display" ]; do
  kill -0 "$xvfb" 2>/dev/null || { echo "$0: Xvfb did not start:" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(cat "$dir/display")"
# The prefix's desktop, which its making starts, is then on this display.
"$prefix_script" "$WINEPREFIX" >"$dir/prefix.log" 2>&1 || { cat "$dir/prefix.log" >&2; exit 1; }
"$wine" "$@"
