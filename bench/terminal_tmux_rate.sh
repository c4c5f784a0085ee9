#!/usr/bin/env bash
# Frames a second that starfield sends to tmux (each one once tmux has taken
# the one before: it answers the device-attributes request after parsing the
# frame) with 1760 stars, and the processor time of starfield and of tmux.
#   bash bench/terminal_tmux_rate.sh build/release/starfield [COLUMNS ROWS SECONDS]
set -eu
bin=$(realpath "$1"); columns=${2:-80}; rows=${3:-25}; seconds=${4:-5}
dir=$(mktemp -d); sock="starfield-rate-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$dir"' EXIT
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
env -u TMUX TERM=xterm-256color tmux -L "$sock" -f /dev/null new-session -d -s t \
  -x "$columns" -y "$rows" "$bin --display=terminal --keys='1760\\r'"
sleep 1  # the start and the prompt
pid=$(tm display-message -p -t t '#{pane_pid}')
server=$(tm display-message -p '#{pid}')
tm pipe-pane -O -t t "cat >$dir/out"
a=$(ticks "$pid"); s=$(ticks "$server")
sleep "$seconds"
b=$(ticks "$pid"); t=$(ticks "$server")
tm pipe-pane -t t
frames=$(grep -ao $'\e\[?2026h' "$dir/out" | wc -l)
hz=$(getconf CLK_TCK)
awk -v f="$frames" -v s="$seconds" -v c=$((b - a)) -v m=$((t - s)) -v hz="$hz" \
  -v size="${columns}x${rows}" \
  'BEGIN { printf "%s in tmux: %.1f frames/s, CPU starfield %.1f%%, tmux %.1f%%\n", size, f / s, 100 * c / hz / s, 100 * m / hz / s }'
