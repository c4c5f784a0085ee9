#!/usr/bin/env bash
# What starting the program costs as a whole process, against the least a
# C++ program costs: a headless run that ends at the prompt (--keys='0\r')
# beside a hello world built with the same compiler, the two interleaved, the
# median of RUNS of each; then the shared libraries each loads, and the peak
# resident size of a 1760-star, 1000-frame headless run.
# Usage: startup.sh STARFIELD [OTHER_STARFIELD] [RUNS]
# With OTHER_STARFIELD (an earlier build, say), both are measured in one run.
set -euo pipefail
programs=("$1")
runs=${3:-51}
if [ -n "${2:-}" ]; then programs+=("$2"); fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include <iostream>\nint main() { std::cout << "hello\\n"; }\n' >"$work/hello.cpp"
"${CXX:-c++}" -O2 -o "$work/hello" "$work/hello.cpp"

# Microseconds of one run of a command, its output thrown away.
micros() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 </dev/null || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for ((i = 0; i < runs; i++)); do
  micros "$work/hello" >>"$work/hello.times"
  for n in "${!programs[@]}"; do
    micros "${programs[$n]}" --display=none --keys='0\r' >>"$work/program$n.times"
  done
done
hello=$(median <"$work/hello.times")
echo "start to end, median of $runs runs:"
printf '  %-50s %6d us\n' "hello world" "$hello"
for n in "${!programs[@]}"; do
  t=$(median <"$work/program$n.times")
  printf '  %-50s %6d us  (%s x hello world)\n' "${programs[$n]} --keys='0\\r'" "$t" \
    "$(awk -v a="$t" -v b="$hello" 'BEGIN { printf "%.2f", a / b }')"
done

echo "shared libraries loaded by a headless run:"
for p in "${programs[@]}"; do
  count=$(LD_DEBUG=libs "$p" --display=none --keys='0\r' 2>&1 >/dev/null </dev/null |
    grep -c 'calling init:' || true)
  # The program itself is initialised too; count the libraries only.
  echo "  $p: $((count > 0 ? count - 1 : 0))"
done

echo "peak resident size of a 1760-star 1000-frame headless run:"
for p in "${programs[@]}"; do
  rss=$(/usr/bin/time -f '%M' "$p" --display=none --keys='1760\r' --frames=1000 2>&1 >/dev/null \
    </dev/null | tail -1)
  echo "  $p: $rss kB"
done
