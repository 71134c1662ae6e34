#!/bin/sh
# Runs every fuzz target of a fuzz build for the given number of seconds, as many at once as
# jobs allows, each from its seed corpus in the tree. The inputs it finds, the inputs that make
# a target fail and the logs stay in the build folder. Fails when any target finds a fault.
set -eu
build=$(cd "$1" && pwd)
seconds=$2
jobs=$3
seeds=$(cd "$(dirname "$0")/../tests/fuzz" && pwd)
runs="$build/fuzz-runs"

targets=""
for program in "$build"/tests/fuzz/*_fuzz; do
  name=$(basename "$program" _fuzz)
  targets="$targets $name"
  rm -rf "$runs/$name/crashes" "$runs/$name/log"
  mkdir -p "$runs/$name/corpus" "$runs/$name/crashes"
done
[ -n "$targets" ] || { echo "No fuzz targets in $build/tests/fuzz." >&2; exit 1; }

echo "Fuzzing$targets for $seconds s each, $jobs at a time."
# A run that hangs for 10 s on one input counts as a fault, as a crash does. A target's
# dictionary, where it has one, is NAME/NAME.dict beside its corpus.
status=0
printf '%s\n' $targets | xargs -P "$jobs" -I {} sh -c '
  dict=""
  [ -f "$5/$4/$4.dict" ] && dict="-dict=$5/$4/$4.dict"
  "$1/tests/fuzz/$4_fuzz" -max_total_time="$2" -timeout=10 -print_final_stats=1 $dict \
    -artifact_prefix="$3/$4/crashes/" "$3/$4/corpus" "$5/$4/corpus" >"$3/$4/log" 2>&1
' sh "$build" "$seconds" "$runs" {} "$seeds" || status=$?

for name in $targets; do
  log="$runs/$name/log"
  if ls "$runs/$name/crashes" | grep -q .; then
    echo "$name: FAULT, input in $runs/$name/crashes, log $log"
    grep -E 'ERROR|property broken|runtime error' "$log" | head -n 3 | sed 's/^/  /'
  else
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)
    echo "$name: ${done_line:-no summary, see $log}"
  fi
done
exit "$status"
