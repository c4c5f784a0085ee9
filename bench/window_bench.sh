#!/usr/bin/env bash
# Figures of the window under a virtual X server (software rendering, as on
# a machine without a graphics processor):
#   - the time from starting the program to the prompt being on the screen;
#   - the CPU use of the whole process while the animation of 1760 stars
#     runs paced at 70 frames a second, over 10 seconds.
# Usage: bash bench/window_bench.sh build/release/starfield build/release/tests/host/window/x_probe
set -u
bin=$(realpath "$1")
probe=$(realpath "$2")
dir=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir" || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>display.txt 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do grep -q . display.txt 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -n1 display.txt)"
unset WAYLAND_DISPLAY

now() { date +%s%N; }
times=()
for run in 1 2 3 4 5; do
  start=$(now)
  script -qfec "$(printf '%q ' "$bin" --display=window)" /dev/null </dev/null >/dev/null 2>&1 &
  pid=$!
  shown=
  for _ in $(seq 500); do
    window=$(xdotool search --onlyvisible --name '^starfield$' 2>/dev/null | head -n1)
    if [ -n "$window" ] && "$probe" grab "$window" shot.png >/dev/null 2>&1; then
      read -r lit _ < <("$probe" stats shot.png 0 0 2000 20)
      if [ "${lit:-0}" -gt 0 ]; then shown=$(now); break; fi
    fi
  done
  [ -n "$shown" ] && times+=($(( (shown - start) / 1000000 )))
  [ -n "$window" ] && "$probe" close "$window"
  wait "$pid"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
echo "start to prompt on screen (ms, 5 runs, sorted): $sorted"

hz=$(getconf CLK_TCK)
"$bin" --display=window --keys='1760\r' >/dev/null 2>&1 &
pid=$!
sleep 2
read -r u0 s0 < <(awk '{print $14, $15}' "/proc/$pid/stat")
t0=$(now)
sleep 10
read -r u1 s1 < <(awk '{print $14, $15}' "/proc/$pid/stat")
t1=$(now)
window=$(xdotool search --onlyvisible --name '^starfield$' | head -n1)
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
"$probe" close "$window"
wait "$pid"
echo "CPU of the whole process, 1760 stars at 70 fps in a ${geometry} window over 10 s:" \
  "$(awk -v t=$((u1 + s1 - u0 - s0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN {printf "%.1f%%", 100 * t / hz / (ns / 1e9)}')"
