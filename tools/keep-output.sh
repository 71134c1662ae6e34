#!/bin/sh
# Runs a command, shows its standard output and keeps it in FILE too, for a summary after a test
# run whose passing tests' output is not shown: keep-output.sh FILE COMMAND [ARGS]
# Standard error is left alone: under Wine it may also carry the server's own messages.
set -u
[ $# -ge 2 ] || { echo "usage: $0 FILE COMMAND [ARGS]" >&2; exit 2; }
file=$1
shift
"$@" >"$file"
status=$?
cat "$file"
exit "$status"
