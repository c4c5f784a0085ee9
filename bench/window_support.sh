# Shared by the window benchmarks: a folder and a virtual X server of their
# own with SDL's software renderer (as on a machine without a graphics
# processor), and the CPU use of a process measured through /proc.
# Sourced with the X screen's size as $1.
export SDL_RENDER_DRIVER=software
dir=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir" || exit 1
Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>display.txt 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do grep -q . display.txt 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -n1 display.txt)"
unset WAYLAND_DISPLAY

hz=$(getconf CLK_TCK)
now() { date +%s%N; }
# CPU use of process $1 over $2 seconds, in percent of a core.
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
# Waits for a shown window whose name matches $1; its id is in $window. A
# figure without the window would be no figure, so none appearing ends the
# benchmark.
wait_window() {
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  echo "no window named $1 appeared" >&2
  exit 1
}
