#!/bin/sh
# Runs a command, shows what it printed and keeps that in FILE too, for a summary after a test
# run whose passing tests' output is not shown: keep-output.sh FILE COMMAND [ARGS]
set -u
[ $# -ge 2 ] || { echo "usage: $0 FILE COMMAND [ARGS]" >&2; exit 2; }
file=$1
shift
"$@" >"$file" 2>&1
status=$?
cat "$file"
exit "$status"
