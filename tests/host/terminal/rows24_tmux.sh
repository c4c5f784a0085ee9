#!/usr/bin/env bash
# An 80x24 terminal, most terminals' first size: the text screen's first 24
# rows are shown, and the function-key row (Ctrl+T) when it holds something.
set -u
. "$(dirname "$0")/tmux_support.sh"

row() { screen | sed -n "${1}p"; }
start_pane "bash --norc --noprofile -c '$bin --display=terminal; echo \$? >$dir/status; echo ENDED; exec sleep 60'" 80 24
wait_for 'row 1 | grep -qx "Number of stars (0 to end, 1760 = max):"' || fail "no prompt on the first row"
shows enlarge && fail "the notice instead of the prompt"
tm send-keys -t t 12
wait_for 'row 1 | grep -qx "Number of stars (0 to end, 1760 = max):12"' || fail "the typed digits are not shown"
[ "$(pane '#{cursor_y},#{cursor_x}')" = "0,41" ] || fail "the cursor is at $(pane '#{cursor_y},#{cursor_x}')"
# Ctrl+T: the function-key row takes the last line; the prompt and the
# cursor stay where they are.
tm send-keys -t t C-t
wait_for 'row 24 | grep -q "^1 .*10"' || fail "no function-key row on the last line: '$(row 24)'"
row 1 | grep -qx "Number of stars (0 to end, 1760 = max):12" || fail "the prompt moved: '$(row 1)'"
[ "$(pane '#{cursor_y},#{cursor_x}')" = "0,41" ] || fail "the cursor moved to $(pane '#{cursor_y},#{cursor_x}') with the function-key row"
tm send-keys -t t C-t
wait_for '[ -z "$(row 24 | tr -d " ")" ]' || fail "the function-key row stays after the second Ctrl+T"
tm send-keys -t t Enter
wait_for shows_picture || fail "no picture"
tm send-keys -t t x
wait_for 'shows ENDED' || fail "the program did not end"
[ "$(cat "$dir/status")" = 0 ] || fail "status $(cat "$dir/status")"
screen | head -1 | grep -qx 'Tervana starfield by Mossbell!' || fail "no closing line on the first row"
finish
