#!/usr/bin/env bash
# Whole sessions in a shell under tmux: the terminal is left exactly as it
# was found, whichever way the program ends.
set -u
. "$(dirname "$0")/tmux_support.sh"

run_in_shell() {  # the modes before and after, the status, then a marker
  start_pane "bash --norc --noprofile -c 'stty -a >$dir/before; $bin --display=terminal; echo \$? >$dir/status; stty -a >$dir/after; echo ENDED; exec sleep 60'"
  wait_for 'shows "Number of stars (0 to end, 1760 = max):"' || fail "$1: no prompt"
}
ended() {
  wait_for 'shows ENDED' || fail "$1: the program did not end"
  in_alternate_screen && fail "$1: still in the alternate screen"
  cursor_shown || fail "$1: the cursor is still hidden"
  cmp -s "$dir/before" "$dir/after" || fail "$1: the terminal modes changed: $(diff "$dir/before" "$dir/after")"
}

# 100 stars, Enter, a key: the closing line stays on the shell's screen.
run_in_shell session
title=$(pane '#{host}')  # a new pane's title, before the program could change it
tm send-keys -t t 100 Enter
wait_for shows_picture || fail "session: no picture"
in_alternate_screen || fail "session: the animation is not in the alternate screen"
tm send-keys -t t x
ended session
[ "$(cat "$dir/status")" = 0 ] || fail "session: status $(cat "$dir/status")"
screen | head -1 | grep -qx 'Tervana starfield by Mossbell!' || fail "session: no closing line on the first row"
[ "$(pane '#{pane_title}')" = "$title" ] || fail "session: the pane's title became '$(pane '#{pane_title}')'"
tm kill-server

# A break with the prompt on row 24, the last of the text area: the key
# prompt is written from column 1 over it, and nothing scrolls.
run_in_shell "break on row 24"
for _ in 1 2 3 4 5 6 7; do tm send-keys -t t abc Enter; done
tm send-keys -t t 1761 Enter 12 C-c
broken='Hit any key to return to system = max):12*Break*'
wait_for "shows '$broken'" || fail "break on row 24: no key prompt over the prompt"
screen | head -25 >"$dir/break"
[ "$(sed -n 1p "$dir/break")" = 'Number of stars (0 to end, 1760 = max):abc' ] &&
  [ "$(sed -n 21,25p "$dir/break")" = "$(printf '%s\n' 'Redo from start' \
    'Number of stars (0 to end, 1760 = max):1761' 'Too many!' "$broken" '')" ] ||
  fail "break on row 24: the screen was $(cat "$dir/break")"
tm send-keys -t t x
ended "break on row 24"
[ "$(cat "$dir/status")" = 0 ] || fail "break on row 24: status $(cat "$dir/status")"
tm kill-server

# As over SSH from inside tmux: TMUX does not reach the program, only TERM
# (tmux's own): the pane's title is still left alone.
# And with TERM not telling either (set by hand, or passed on from the
# terminal outside): tmux's own answers do.
for term in '' xterm-256color; do
  what="TMUX unset${term:+, TERM=$term}"
  start_pane "bash --norc --noprofile -c 'env -u TMUX -u STY ${term:+TERM=$term} $bin --display=terminal; echo ENDED; exec sleep 60'"
  wait_for 'shows "Number of stars"' || fail "$what: no prompt"
  title=$(pane '#{host}')  # a new pane's, as the start's questions may have changed it
  tm send-keys -t t 100 Enter
  wait_for shows_picture || fail "$what: no picture"
  tm send-keys -t t x
  wait_for 'shows ENDED' || fail "$what: the program did not end"
  [ "$(pane '#{pane_title}')" = "$title" ] || fail "$what: the pane's title became '$(pane '#{pane_title}')'"
  tm kill-server
done

# auto with a graphical session whose display cannot be reached: one line
# on standard error says why, then the terminal is the display.
start_pane "bash --norc --noprofile -c 'DISPLAY=:9999 $bin --display=auto 2>$dir/auto.err; echo ENDED; exec sleep 60'"
wait_for 'shows "Number of stars (0 to end, 1760 = max):"' || fail "auto: no prompt in the terminal"
tm send-keys -t t 0 Enter
wait_for 'shows ENDED' || fail "auto: the program did not end"
[ "$(wc -l <"$dir/auto.err")" = 1 ] &&
  grep -q '^starfield: cannot open a window: the display :9999 cannot be reached.*; using the terminal$' "$dir/auto.err" ||
  fail "auto: standard error was '$(cat "$dir/auto.err")'"
tm kill-server

# SIGTERM during the animation, and at the prompt.
for when in animation prompt; do
  run_in_shell "SIGTERM at the $when"
  if [ $when = animation ]; then
    tm send-keys -t t 100 Enter
    wait_for shows_picture || fail "SIGTERM at the $when: no picture"
  fi
  pid=$(program_pid)
  [ -n "$pid" ] && kill -TERM "$pid"
  ended "SIGTERM at the $when"
  [ "$(cat "$dir/status")" = 143 ] || fail "SIGTERM at the $when: status $(cat "$dir/status")"
  tm kill-server
done
finish
