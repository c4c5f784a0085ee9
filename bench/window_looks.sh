#!/usr/bin/env bash
# The window's CPU use with 1760 stars at 70 frames a second in a 1440x1080
# window, --look=sharp against --look=crt, under a virtual X server with
# SDL's software renderer (as on a machine without a graphics processor).
# The two looks run in turns, 7 runs each; each figure is utime+stime from
# /proc over 10 seconds of wall time, in percent of a core; the ratio is
# that of the medians.
# Usage: bash bench/window_looks.sh build/release/starfield [runs]
# (pin it, e.g. taskset -c 10,11 bash bench/window_looks.sh ...)
set -u
bin=$(realpath "$1")
runs=${2:-7}
export SDL_RENDER_DRIVER=software
dir=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir" || exit 1
# A screen as large as the window, so that all of it is drawn and shown.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>display.txt 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do grep -q . display.txt 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -n1 display.txt)"
unset WAYLAND_DISPLAY

hz=$(getconf CLK_TCK)
now() { date +%s%N; }
cpu_of() {
  local pid=$1 seconds=$2 u0 s0 u1 s1 t0 t1
  read -r u0 s0 < <(awk '{print $14, $15}' "/proc/$pid/stat")
  t0=$(now)
  sleep "$seconds"
  read -r u1 s1 < <(awk '{print $14, $15}' "/proc/$pid/stat")
  t1=$(now)
  awk -v t=$((u1 + s1 - u0 - s0)) -v hz="$hz" -v ns=$((t1 - t0)) 'BEGIN {printf "%.2f", 100 * t / hz / (ns / 1e9)}'
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

sharp=()
crt=()
for run in $(seq "$runs"); do
  for look in sharp crt; do
    "$bin" --display=window --fps=70 --look=$look --keys='1760\r' >/dev/null 2>"$look.err" &
    pid=$!
    window=
    for _ in $(seq 100); do
      window=$(xdotool search --onlyvisible --name '^starfield$' 2>/dev/null | head -n1)
      [ -n "$window" ] && break
      sleep 0.1
    done
    xdotool windowsize --sync "$window" 1440 1080
    sleep 2
    if [ $look = sharp ]; then sharp+=("$(cpu_of "$pid" 10)"); else crt+=("$(cpu_of "$pid" 10)"); fi
    geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
done
echo "load before the runs ended: $(uptime)"
echo "CPU with 1760 stars at 70 fps in a $geometry window by look (% of a core, $runs runs):"
echo "  sharp: ${sharp[*]}; median $(median "${sharp[@]}")"
echo "  crt:   ${crt[*]}; median $(median "${crt[@]}")"
awk -v a="$(median "${crt[@]}")" -v b="$(median "${sharp[@]}")" 'BEGIN {printf "  ratio of the medians: %.2f\n", a / b}'
