#!/usr/bin/env bash
# Figures of the window under a virtual X server with SDL's software
# renderer (as on a machine without a graphics processor):
#   - the time from starting the program to the prompt being on the screen;
#   - the CPU use of the whole process while idle at the prompt;
#   - the CPU use while the animation of 1760 stars runs paced at 70 frames a
#     second, against the baseline program (a window that only uploads and
#     scales a 320x200 texture to the same size each frame), measured in
#     turns in the same run;
#   - the CPU use of that animation in a window shown and minimised (with
#     openbox, which minimises it), in turns;
#   - the CPU use of that animation in a 1440x1080 window with --look=sharp
#     and --look=crt, in turns (bench/window_looks.sh).
# Each CPU figure is the median of 5 runs of 10 seconds: utime+stime from
# /proc over the wall time.
# Usage: bash bench/window_bench.sh build/release/starfield \
#          build/release/tests/host/window/x_probe build/release/bench/window_baseline
set -u
here=$(dirname "$(realpath "$0")")
bin=$(realpath "$1")
probe=$(realpath "$2")
baseline=$(realpath "$3")
source "$here/window_support.sh" 1280x1024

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

idle=()
ours=()
base=()
geometry=
for run in 1 2 3 4 5; do
  # Idle at the prompt, started from a terminal.
  script -qfec "$(printf '%q ' "$bin" --display=window)" /dev/null </dev/null >/dev/null 2>&1 &
  pid=$!
  wait_window '^starfield$'
  sleep 1
  starfield=$(pgrep -P "$(pgrep -P "$pid" | head -n1)" | head -n1)
  [ -n "$starfield" ] || starfield=$(pgrep -P "$pid" | head -n1)
  idle+=("$(cpu_of "$starfield" 10)")
  "$probe" close "$window"
  wait "$pid"

  "$bin" --display=window --keys='1760\r' >/dev/null 2>&1 &
  pid=$!
  wait_window '^starfield$'
  geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
  sleep 2
  ours+=("$(cpu_of "$pid" 10)")
  "$probe" close "$window"
  wait "$pid"

  "$baseline" "${geometry%x*}" "${geometry#*x}" &
  pid=$!
  wait_window '^window baseline$'
  sleep 2
  base+=("$(cpu_of "$pid" 10)")
  "$probe" close "$window"
  wait "$pid"
done
echo "CPU idle at the prompt (% of a core, 5 runs): ${idle[*]}; median $(median "${idle[@]}")"
echo "CPU with 1760 stars at 70 fps in a $geometry window (% of a core, 5 runs):"
echo "  starfield: ${ours[*]}; median $(median "${ours[@]}")"
echo "  baseline:  ${base[*]}; median $(median "${base[@]}")"
awk -v a="$(median "${ours[@]}")" -v b="$(median "${base[@]}")" 'BEGIN {printf "  ratio of the medians: %.2f\n", a / b}'

# The two looks at 1440x1080, in turns, on a screen of their own.
bash "$here/window_looks.sh" "$bin" 5

# Shown and minimised, in turns, under a window manager that can minimise.
openbox --config-file /dev/null >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
shown=()
minimised=()
for run in 1 2 3 4 5; do
  "$bin" --display=window --keys='1760\r' >/dev/null 2>&1 &
  pid=$!
  wait_window '^starfield$'
  sleep 2
  shown+=("$(cpu_of "$pid" 10)")
  xdotool windowminimize "$window"
  sleep 2
  minimised+=("$(cpu_of "$pid" 10)")
  "$probe" close "$window"
  wait "$pid"
done
kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
echo "CPU with 1760 stars in a window shown and minimised (% of a core, 5 runs):"
echo "  shown:     ${shown[*]}; median $(median "${shown[@]}")"
echo "  minimised: ${minimised[*]}; median $(median "${minimised[@]}")"
awk -v a="$(median "${minimised[@]}")" -v b="$(median "${shown[@]}")" 'BEGIN {printf "  ratio of the medians: %.2f\n", a / b}'
