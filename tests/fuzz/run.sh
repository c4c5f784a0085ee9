#!/usr/bin/env bash
# Runs each fuzz target for a while: run.sh BUILD_DIR SECONDS TARGET...
# What it learns stays in BUILD_DIR/fuzz-corpus; an input that breaks a
# property is saved in BUILD_DIR/fuzz-faults and ends the run with a failure.
# Keep such an input in tests/fuzz/faults/TARGET/ with the fix, so every
# `make test` replays it.
set -u
build=$1 seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
status=0
for target in "$@"; do
  corpus=$build/fuzz-corpus/$target faults=$build/fuzz-faults/$target
  mkdir -p "$corpus" "$faults"
  log=$build/fuzz-$target.log
  inputs=("$corpus" "$here/corpus/$target")
  [ -d "$here/faults/$target" ] && inputs+=("$here/faults/$target")
  "$build/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$faults/" -rss_limit_mb=4096 "${inputs[@]}" >"$log" 2>&1
  result=$?
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$')
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ $result -eq 0 ]; then
    echo "$target: ${runs:-?} runs, ${speed:-?}/s, ${coverage:-cov: ?} edges, nothing found"
  else
    echo "$target: FOUND A FAULT (see $log; the input is in $faults)"
    grep -m1 -A3 'property failed\|ERROR: \|==ERROR' "$log"
    status=1
  fi
done
exit $status
