#!/usr/bin/env bash
# The cost of the hardening flags to the exact frame: the frame benchmark
# built with them and without (bench/CMakeLists.txt), run in turns so that
# both meet the same load, ROUNDS times each (the order swapped every
# round). Each run gives the median of its repetitions; the figures are the
# medians of those, and the ratio is the median of each round's ratio (the
# two runs of a round meet the same load), all from this one run.
#   hardening.sh HARDENED PLAIN [ROUNDS]
set -euo pipefail
hardened=$1 plain=$2 rounds=${3:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
filter='frame/exact_'
for ((round = 0; round < rounds; ++round)); do
  order=(hardened plain)
  ((round % 2)) && order=(plain hardened)
  for variant in "${order[@]}"; do
    program=${!variant}
    "$program" --benchmark_filter="$filter" >"$out/run" 2>&1
    # The summary lines: "  frame/exact_coprocessor   12.34 ns".
    awk -v variant="$variant" -v round="$round" '$1 ~ /^frame\/exact_/ && $3 == "ns" {
      print variant, $1, $2, round }' "$out/run" >>"$out/figures"
  done
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "the exact frame per star, median of $rounds runs of each (each the median of its repetitions):"
for name in $(awk '{ print $2 }' "$out/figures" | sort -u); do
  with=$(awk -v n="$name" '$1 == "hardened" && $2 == n { print $3 }' "$out/figures" | median)
  without=$(awk -v n="$name" '$1 == "plain" && $2 == n { print $3 }' "$out/figures" | median)
  ratio=$(awk -v n="$name" '$2 == n { t[$1 " " $4] = $3; r[$4] = 1 }
    END { for (k in r) print t["hardened " k] / t["plain " k] }' "$out/figures" | median)
  awk -v n="$name" -v a="$with" -v b="$without" -v r="$ratio" 'BEGIN {
    printf "  %-26s hardened %7.3f ns, without %7.3f ns: %.3fx\n", n, a, b, r }'
done
