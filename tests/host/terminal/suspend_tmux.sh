#!/usr/bin/env bash
# Ctrl+Z during the animation gives the shell its terminal back; fg resumes
# the animation where it was.
set -u
. "$(dirname "$0")/tmux_support.sh"

start_pane "env PS1='sh$ ' bash --norc --noprofile -i"
wait_for 'shows "sh$"' || fail "no shell prompt"
tm send-keys -t t "stty -a >$dir/before" Enter
tm send-keys -t t "$bin --display=terminal" Enter
wait_for 'shows "Number of stars"' || fail "no prompt"
tm send-keys -t t 100 Enter
wait_for shows_picture || fail "no picture"

tm send-keys -t t C-z
wait_for '! in_alternate_screen' || fail "still in the alternate screen after Ctrl+Z"
wait_for 'shows Stopped' || fail "the shell did not report the stop"
cursor_shown || fail "the cursor is hidden after Ctrl+Z"
# Written aside and renamed, so that the file is there only when whole.
tm send-keys -t t "stty -a >$dir/stopped.part && mv $dir/stopped.part $dir/stopped" Enter
wait_for "[ -s $dir/stopped ]" || fail "stty did not run"
cmp -s "$dir/before" "$dir/stopped" || fail "modes while stopped: $(diff "$dir/before" "$dir/stopped")"

# bash goes on with the rest of a command line once a command on it stops,
# so what is to run after the end comes with the fg. The marker is echoed
# from two halves, so that the typed line does not show it.
tm send-keys -t t "fg; stty -a >$dir/after; echo END''ED" Enter
wait_for in_alternate_screen || fail "fg did not take the alternate screen again"
wait_for shows_picture || fail "no picture after fg"
first=$(capture)
wait_for '[ "$(capture)" != "$first" ]' || fail "the animation does not move after fg"
tm send-keys -t t x
wait_for 'shows ENDED' || fail "the program did not end"
shows 'Tervana starfield by Mossbell!' || fail "no closing line"
cmp -s "$dir/before" "$dir/after" || fail "modes after the end: $(diff "$dir/before" "$dir/after")"
finish
