#!/bin/sh
# Runs a Windows program of the build under Wine: wine-run.sh WINE PREFIX PROGRAM [ARGS].
# PREFIX is the build's own, which tools/wine-prefix.sh makes; never the user's ~/.wine.
set -eu
wine=$1
export WINEPREFIX="$2"
shift 2
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec "$wine" "$@"
