#!/usr/bin/env bash
# Runs one fuzz target for a bounded time, from its seeds in the tree and what earlier runs found
# in OUT/corpus (new inputs go there, never into the tree).
#   run_fuzz.sh TARGET SEEDS SECONDS OUT
# A crash, a leak, a hang (an input taking over 10 s) or a broken check fails the run and leaves
# the input as OUT/crash-*, leak-* or timeout-*; `TARGET FILE` replays it.
set -euo pipefail
target=$1 seeds=$2 seconds=$3 out=$4
mkdir -p "$out/corpus"
rm -f "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-*
log=$out/log
status=0
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$out/" "$out/corpus" "$seeds" >"$log" 2>&1 || status=$?
name=$(basename "$target")
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
echo "$name: ${runs:-?} executions in ${seconds} s, $(find "$seeds" -type f | wc -l) seeds"
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  for input in "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-*; do
    [ -e "$input" ] && echo "$name: failed on $input; replay: $target $input"
  done
  exit 1
fi
