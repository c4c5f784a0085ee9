#!/usr/bin/env bash
# The digests of the pictures and of the operand sweep (cross_check.cpp), on
# this machine with each arithmetic, and built for aarch64 and for 32-bit Arm
# (whose long double is not the x87 format, and which has no 128-bit integer)
# under the emulator. All must agree line for line.
#   run.sh NATIVE-CHECK   (the release build's tests/starfield_cross_check)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
jobs=${JOBS:-$(nproc)}
native=${1:?usage: run.sh NATIVE-CHECK}
[ -x "$native" ] || { echo "test-cross: $native is not built (make build-all)" >&2; exit 1; }
# name, compiler prefix, emulator
targets=("aarch64 aarch64-linux-gnu qemu-aarch64" "arm arm-linux-gnueabihf qemu-arm")

for target in "${targets[@]}"; do
  read -r _ prefix emulator <<<"$target"
  for tool in "$prefix-g++" "$emulator"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "test-cross: $tool is missing; install the Debian packages g++-$prefix and" \
        "qemu-user (make test does)" >&2
      exit 1
    fi
  done
done

# Each build shows its progress; the configuration's chatter goes to a log,
# shown only when it fails.
build_for() {
  local name=$1 dir=$build/cross-$1
  shift
  echo "test-cross: building the core and the digest program for $name in $dir"
  # Warnings fail the check, as in the presets the tests use.
  if ! cmake -S "$root/tests/cross" -B "$dir" -DSTARFIELD_WERROR=ON "$@" >"$dir.log" 2>&1; then
    cat "$dir.log" >&2
    echo "test-cross: configuring $dir failed" >&2
    exit 1
  fi
  # Each line marked as the check's: make test runs it beside other tests.
  cmake --build "$dir" -j "$jobs" 2>&1 | sed -u 's/^/test-cross: /' ||
    { echo "test-cross: the build in $dir failed" >&2; exit 1; }
}
mkdir -p "$build"
for target in "${targets[@]}"; do
  read -r name prefix _ <<<"$target"
  build_for "$name" -DCMAKE_TOOLCHAIN_FILE="$root/tests/cross/$prefix.cmake"
done

out=$(mktemp -d)
# The emulators go too when the check is stopped.
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$out"' EXIT
check=starfield_cross_check
started=$(date +%s)
pids=()
echo "test-cross: the digests natively and under ${targets[*]##* } at once"
for target in "${targets[@]}"; do
  read -r name _ emulator <<<"$target"
  { "$emulator" "$build/cross-$name/$check" >"$out/$name" 2>"$out/$name.err"
    status=$?
    echo "test-cross: $name done after $(($(date +%s) - started))s"
    exit $status; } &
  pids+=($!)
done
"$native" >"$out/coprocessor" 2>"$out/coprocessor.err"
"$native" --software >"$out/software" 2>"$out/software.err"
# The frames all in the extended arithmetic, which the fast path must match.
"$native" --extended >"$out/extended" 2>"$out/extended.err"
echo "test-cross: native done after $(($(date +%s) - started))s"
# A line every ten seconds while the emulators work, which takes a while.
while sleep 10; do echo "test-cross: the emulators are still at it ($(($(date +%s) - started))s)"; done &
beat=$!
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
kill "$beat"
seconds=$(($(date +%s) - started))

grep -qx 'arithmetic: coprocessor' "$out/coprocessor.err" ||
  { echo "FAIL: the native run did not use the coprocessor" >&2; failed=1; }
others=(software extended)
for target in "${targets[@]}"; do
  read -r name _ _ <<<"$target"
  others+=("$name")
  grep -qx 'arithmetic: software' "$out/$name.err" ||
    { echo "FAIL: the $name run did not use the software arithmetic" >&2; failed=1; }
done
for other in "${others[@]}"; do
  if ! diff -u --label coprocessor --label "$other" "$out/coprocessor" "$out/$other"; then
    echo "FAIL: $other gives other digests than the coprocessor" >&2
    failed=1
  fi
done
cat "$out/coprocessor"
if [ $failed -ne 0 ]; then
  exit 1
fi
echo "cross check: coprocessor, ${others[*]} agree (${seconds}s under the emulators)"
