#!/bin/sh
# A short tickwell-cli session against the simulated gateway: nodes of several models, one of
# them silent; a scan with its progress (on a terminal), a backup and its restore, a site's plan
# tried with --dry-run and then applied. The gateway is stopped at the end, also when a step
# fails.
set -eu
build=$(cd "${1:-build}" && pwd)
cli="$build/cli/tickwell-cli"
out=$(mktemp)
work=$(mktemp -d)
sim=""
cleanup() {
  [ -n "$sim" ] && kill "$sim" 2>/dev/null || true
  rm -f "$out"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

"$build/sim/tickwell-sim" --listen 127.0.0.1:0 \
  --node 1,model=1,id=3,do1=on:5:5,do2=off:10:20,do3=on:3:12 \
  --node 2,model=3,id=7,do1=on:20:20 \
  --node 5,model=8,id=1 \
  --node 6,silent \
  --node 9,model=2,id=4 >"$out" 2>&1 &
sim=$!
gateway=""
for _ in $(seq 50); do
  gateway=$(sed -n 's/^listening on //p' "$out")
  [ -n "$gateway" ] && break
  kill -0 "$sim" 2>/dev/null || { cat "$out" >&2; exit 1; }
  sleep 0.1
done
[ -n "$gateway" ] || { echo "The simulated gateway did not start in time." >&2; exit 1; }
echo "Simulated gateway at $gateway: KX-101 at 1, KX-103 at 2, KX-108 at 5, a silent node at 6,"
echo "KX-102 (no outputs) at 9."

# Runs tickwell-cli and checks its exit status: 0 every node fine, 1 a node failed.
step() {
  expected=$1
  shift
  echo
  echo "\$ tickwell-cli $*"
  status=0
  "$cli" "$@" || status=$?
  echo "(exit status $status)"
  [ "$status" -eq "$expected" ] || { echo "expected exit status $expected" >&2; exit 1; }
}

# On a terminal, standard error shows the scan's progress until the final lines replace it.
step 0 --lan "$gateway" --node 0:20 scan
step 0 --lan "$gateway" --node 1,2,5 --csv read
step 1 --lan "$gateway" --node 1,2,5,6,9 --timeout 500 identify
step 0 --lan "$gateway" --node 1,2,5 read
step 0 --lan "$gateway" --node 1,2 apply DO1=on:10:20 DO2=on:4:6
step 0 --lan "$gateway" --node 1,2 --json read
step 0 --lan "$gateway" --node 1 start
step 0 --lan "$gateway" --node 1 --json stop
step 1 --lan "$gateway" --node 6,9 --timeout 500 --json read
step 0 --lan "$gateway" --node 5 --verbose identify

# A backup of node 1, changed, then restored; a node of another model with fewer outputs refuses
# it before anything is written.
echo
echo "\$ tickwell-cli --lan $gateway --node 1 --json read > backup.json"
"$cli" --lan "$gateway" --node 1 --json read >"$work/backup.json"
step 0 --lan "$gateway" --node 1 apply DO1=off:1:1 DO5=on:9:9
step 0 --lan "$gateway" apply --from "$work/backup.json"
step 1 --lan "$gateway" --node 5 apply --from "$work/backup.json"

# A site's plan: what it would change, then the change.
cat >"$work/plan.csv" <<EOF
gateway,node,settings
$gateway,1,DO2=on:8:8
$gateway,2,"DO1=off:20:20 DO3=on:1:2"
$gateway,5,DO2=off:3:3
EOF
echo
echo "\$ cat plan.csv"
cat "$work/plan.csv"
step 0 apply --plan "$work/plan.csv" --dry-run
step 0 apply --plan "$work/plan.csv"
step 2 --lan "$gateway" --node 1 apply DO1=on:0:5
