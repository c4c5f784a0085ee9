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
# A screen as large as the window, so that all of it is drawn and shown.
source "$(dirname "$(realpath "$0")")/window_support.sh" 1920x1200

sharp=()
crt=()
for run in $(seq "$runs"); do
  for look in sharp crt; do
    "$bin" --display=window --fps=70 --look=$look --keys='1760\r' >/dev/null 2>"$look.err" &
    pid=$!
    wait_window '^starfield$'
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
