#!/usr/bin/env bash
# Stop signals end a window run as they end any other: the window closes,
# the terminal the program was started from (a tmux pane of this test's own)
# gets the last text screen, and the process ends with the signal.
. "$(dirname "$0")/x_support.sh"
start_x 1024x768
# A fresh tmux server (and socket) for every run.
base="starfield-window-signals-$$"
runs=0
tm() { tmux -L "$base-$runs" -f /dev/null "$@"; }
on_exit+=('for n in $(seq 1 "$runs"); do tmux -L "$base-$n" kill-server; done')
screen() { tm capture-pane -p -t t; }
# Waits up to 10 s for the pane to show a text.
pane_shows() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# During the animation (between frames) and at the prompt (asleep until
# input comes), the three signals. "abc" is typed ahead, for a second
# prompt below "Redo from start"; the number for the animation is typed
# once that shows, so that the last text screen is one that was shown.
for run in "TERM 143 animation" "INT 130 prompt" "HUP 129 animation"; do
  read -r signal expected when <<<"$run"
  name="SIG$signal $when"
  runs=$((runs + 1))
  env -u TMUX TERM=xterm-256color tmux -L "$base-$runs" -f /dev/null new-session -d -s t -x 100 -y 30 \
    "bash --norc --noprofile -c '$(printf '%q ' "$bin" --display=window --keys='abc\r') 2>$dir/$signal.err; echo ended with \$?; exec sleep 60'"
  window=$("$probe" find starfield 60 visible)
  if [ -z "$window" ]; then
    fail "$name: no window appeared: $(cat "$dir/$signal.err")"
    continue
  fi
  read -r width height < <("$probe" grab "$window" "$signal.png")
  row=$((height / 25))
  # (A blank row between the first prompt and "Redo from start".)
  grab_until_lit "$signal.png" 0 $((row * 3)) "$width" "$row" || fail "$name: no second prompt"
  if [ "$when" = animation ]; then
    xdotool windowfocus --sync "$window"
    xdotool type --delay 50 100
    # The third digit after the prompt's 39 characters.
    grab_until_lit "$signal.png" $((width * 41 / 80)) $((row * 3)) $((width / 80)) "$row" ||
      fail "$name: the digits typed did not show"
    xdotool key Return
    grab_until_lit "$signal.png" 0 $((row * 4)) "$width" $((height - row * 4)) ||
      fail "$name: no stars"
  fi
  shell=$(tm display-message -p -t t '#{pane_pid}')
  pid=$(awk '{print $1}' "/proc/$shell/task/$shell/children")
  kill -"$signal" "$pid"
  pane_shows 'ended with' || fail "$name: the program did not end"
  status=$(screen | sed -n 's/^ended with //p')
  [ "$status" = "$expected" ] || fail "$name: status $status, not $expected"
  # The last text screen, once, above the shell's line.
  [ "$(screen | grep -c 'Redo from start')" = 1 ] &&
    screen | grep -qx 'Number of stars (0 to end, 1760 = max):abc' ||
    fail "$name: the terminal did not get the last text screen: $(screen)"
  typed=
  [ "$when" = animation ] && typed=100
  screen | grep -qx "Number of stars (0 to end, 1760 = max):$typed" ||
    fail "$name: the terminal did not get the second prompt: $(screen)"
  [ -s "$dir/$signal.err" ] && fail "$name: standard error: $(cat "$dir/$signal.err")"
  tm kill-server
done

[ $failures -eq 0 ] && echo "window stop signals: tests passed"
exit $failures
