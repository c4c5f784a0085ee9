#!/usr/bin/env bash
# Runs a test (the command and its arguments) with a folder of its own for
# everything it and the programs it starts write: home, the XDG folders,
# the temporary folder, tmux's sockets. Window managers, sound servers and
# browsers keep files there, and the folder goes when the test ends, so a
# test leaves nothing in the user's home or in /tmp. The test gets no
# display of the user's either: those that want one start their own.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/starfield-test.XXXXXXXX") || exit 1
mkdir -m 700 "$dir/home" "$dir/tmp" "$dir/runtime"
export HOME=$dir/home TMPDIR=$dir/tmp TMUX_TMPDIR=$dir/tmp XDG_RUNTIME_DIR=$dir/runtime
export XDG_CONFIG_HOME=$dir/home/.config XDG_CACHE_HOME=$dir/home/.cache
export XDG_DATA_HOME=$dir/home/.local/share XDG_STATE_HOME=$dir/home/.local/state
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
# In the foreground, so that the test keeps the signals it was given (a
# background job would ignore SIGINT, and so would what it starts); a test
# stopped by a signal still takes its folder away once it has ended.
trap 'rm -rf "$dir"' EXIT
trap 'exit 1' TERM INT HUP
"$@"
