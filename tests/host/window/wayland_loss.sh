#!/usr/bin/env bash
# The window on a Wayland compositor of this test's own: weston, drawing its
# output into a virtual X server that the program itself never sees. When
# the compositor goes away under the window, the run ends as it does for
# any lost display: status 3 and one line that says why.
. "$(dirname "$0")/x_support.sh"
command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
# (Weston's headless output offers no seat, and this SDL cannot start on a
# compositor without one; its X11 output with its own renderer needs no
# graphics device either.)
start_xvfb 1024x768
export XDG_RUNTIME_DIR=$dir/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=starfield-test

# Starts weston, with every window full screen on black; its process is
# in $weston and the X window it draws into in $output.
start_weston() {
  local log=$dir/weston-$1.log
  weston --backend=x11-backend.so --use-pixman --shell=kiosk-shell.so --no-config \
    --socket="$socket" --log="$log" >/dev/null 2>&1 &
  weston=$!
  servers+=("$weston")
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    kill -0 "$weston" 2>/dev/null || { echo "SKIP: weston cannot run here: $(cat "$log")"; exit 77; }
    sleep 0.1
  done
  [ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "SKIP: weston made no socket: $(cat "$log")"; exit 77; }
  output=$(timeout 10 xdotool search --sync --class '^Weston Compositor$' | head -n1)
  [ -n "$output" ] || { echo "FAIL: weston shows no output window"; exit 1; }
}

# With no graphics device and no renderer named, the window opens with the
# renderer SDL's own choice falls back to, shows the animation and ends
# normally, started from a terminal (a pty from `script`).
start_weston default
for driver in "" software; do
  env -u DISPLAY WAYLAND_DISPLAY="$socket" SDL_RENDER_DRIVER="$driver" \
    script -qfec "$(printf '%q ' "$bin" --display=window '--keys=1760\r' --frames=50) 2>default.err" \
    default.txt </dev/null >/dev/null 2>&1
  status=$?
  [ "$status" = 0 ] && [ ! -s default.err ] && grep -q 'Tervana starfield by Mossbell!' default.txt ||
    fail "renderer '${driver:-unset}': status $status, stderr $(cat default.err)"
done
kill "$weston"
wait "$weston" 2>/dev/null
rm -f "$XDG_RUNTIME_DIR/$socket" "$XDG_RUNTIME_DIR/$socket.lock"

# At the prompt (sleeping for input) and in the animation (between frames),
# the compositor ended and killed outright.
for run in "prompt TERM abc\r" "animation KILL abc\r100\r"; do
  read -r when signal keys <<<"$run"
  start_weston "$when"
  env -u DISPLAY WAYLAND_DISPLAY="$socket" "$bin" --display=window --keys="$keys" \
    </dev/null >"$when.out" 2>"$when.err" &
  pid=$!
  read -r width height < <("$probe" grab "$output" "$when.png")
  row=$((height / 25))
  # The window is up once its picture is: the second prompt on the fourth
  # row (a blank one, then "Redo from start" above it), or stars below it.
  if [ "$when" = prompt ]; then
    grab_until_lit -w "$output" "$when.png" 0 $((row * 3)) "$width" "$row"
  else
    grab_until_lit -w "$output" "$when.png" 0 $((row * 4)) "$width" $((height - row * 4))
  fi || fail "$when: the window did not show: $(cat "$when.err")"
  kill -"$signal" "$weston"
  wait "$weston" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$when: still running after the compositor went away"
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
  [ "$status" = 3 ] &&
    [ "$(cat "$when.err")" = "starfield: the window's display $socket went away (the connection to its compositor broke)" ] ||
    fail "$when: compositor gone: status $status, stderr $(cat -A "$when.err")"
  # A compositor killed outright leaves its socket, which the next one's
  # wait would take for its own.
  rm -f "$XDG_RUNTIME_DIR/$socket" "$XDG_RUNTIME_DIR/$socket.lock"
done

[ $failures -eq 0 ] && echo "window on a lost compositor: tests passed"
exit $failures
