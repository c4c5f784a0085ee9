#!/usr/bin/env bash
# The digests of the pictures and of the operand sweep (cross_check.cpp), on
# this machine with each arithmetic and built for aarch64 (whose long double
# is not the x87 format) under the emulator. All must agree line for line.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
jobs=${JOBS:-$(nproc)}

for tool in aarch64-linux-gnu-g++ qemu-aarch64; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "test-cross: $tool is missing; install the Debian packages g++-aarch64-linux-gnu" \
      "and qemu-user (make deps does)" >&2
    exit 1
  fi
done

build_for() {
  local dir=$1
  shift
  if ! { cmake -S "$root/tests/cross" -B "$dir" "$@" && cmake --build "$dir" -j "$jobs"; } \
    >"$dir.log" 2>&1; then
    cat "$dir.log" >&2
    echo "test-cross: the build in $dir failed" >&2
    exit 1
  fi
}
mkdir -p "$build"
build_for "$build/cross-native"
build_for "$build/cross-aarch64" -DCMAKE_TOOLCHAIN_FILE="$root/tests/cross/aarch64-linux-gnu.cmake"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
check=starfield_cross_check
"$build/cross-native/$check" >"$out/coprocessor" 2>"$out/coprocessor.err"
"$build/cross-native/$check" --software >"$out/software" 2>"$out/software.err"
started=$(date +%s)
qemu-aarch64 "$build/cross-aarch64/$check" >"$out/aarch64" 2>"$out/aarch64.err"
seconds=$(($(date +%s) - started))

failed=0
grep -qx 'arithmetic: coprocessor' "$out/coprocessor.err" ||
  { echo "FAIL: the native run did not use the coprocessor" >&2; failed=1; }
grep -qx 'arithmetic: software' "$out/aarch64.err" ||
  { echo "FAIL: the aarch64 run did not use the software arithmetic" >&2; failed=1; }
for other in software aarch64; do
  if ! diff -u --label coprocessor --label "$other" "$out/coprocessor" "$out/$other"; then
    echo "FAIL: $other gives other digests than the coprocessor" >&2
    failed=1
  fi
done
cat "$out/coprocessor"
if [ $failed -ne 0 ]; then
  exit 1
fi
echo "cross check: coprocessor, software and aarch64 (${seconds}s under qemu) agree"
