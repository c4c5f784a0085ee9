#!/usr/bin/env bash
# The exact frame against the batched float floor as whole processes: the
# program unpaced and headless at 1760 stars (with the coprocessor and with
# NO87=) and the floor's own program, each over two frame counts, the runs
# interleaved and pinned to one processor. A frame's cost is the difference
# of the two counts' times over the difference of the counts (which takes out
# start-up and set-up); the figures are medians of the repetitions.
# Usage: bench/frame_processes.sh [build folder] [repetitions] [cpu]
set -euo pipefail
build=${1:-build/release}
repetitions=${2:-7}
cpu=${3:-2}
short=1000
long=5000
seconds() {
  local start end
  start=$(date +%s%N)
  taskset -c "$cpu" "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
declare -A samples
for ((r = 0; r < repetitions; ++r)); do
  for kind in coprocessor software floor; do
    for frames in $short $long; do
      case $kind in
        coprocessor) t=$(seconds "$build/starfield" --display=none '--keys=1760\r' --frames=$frames --fps=max) ;;
        software) t=$(NO87= seconds "$build/starfield" --display=none '--keys=1760\r' --frames=$frames --fps=max) ;;
        floor) t=$(seconds "$build/bench/starfield_floor_frames" $frames) ;;
      esac
      samples[$kind.$frames]+="$t "
    done
  done
done
median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
declare -A perFrame
for kind in coprocessor software floor; do
  read -ra a <<<"${samples[$kind.$short]}"
  read -ra b <<<"${samples[$kind.$long]}"
  diffs=""
  for ((r = 0; r < repetitions; ++r)); do diffs+="$(((b[r] - a[r]))) "; done
  perFrame[$kind]=$(echo "$diffs" | median)
  awk -v us="${perFrame[$kind]}" -v n=$((long - short)) -v k="$kind" \
    'BEGIN {printf "%-12s %8.2f us a frame\n", k, us / n}'
done
for kind in coprocessor software; do
  awk -v e="${perFrame[$kind]}" -v f="${perFrame[floor]}" -v k="$kind" \
    'BEGIN {printf "exact frame / batched float floor, %s: %.2fx\n", k, e / f}'
done
