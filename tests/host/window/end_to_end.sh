#!/usr/bin/env bash
# The window end to end: the real binary in a virtual X server of this test's
# own, started from a terminal (a pty from `script`) as a user would, typed at
# with real X key events, and looked at through the X server.
set -u
bin=$(realpath "$1")
probe=$(realpath "$2")
dir=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The server picks a free display number itself and tells it, so tests
# running side by side never meet.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>display.txt 2>xvfb.log &
xvfb=$!
for _ in $(seq 100); do grep -q . display.txt 2>/dev/null && break; sleep 0.1; done
number=$(head -n1 display.txt)
[ -n "$number" ] || { echo "FAIL: Xvfb did not start: $(cat xvfb.log)"; exit 1; }
export DISPLAY=":$number"
unset WAYLAND_DISPLAY XAUTHORITY

pid=
window=
# Starts the binary from a terminal; its terminal output goes to $1.txt.
start() {
  local name=$1
  shift
  script -qfec "$(printf '%q ' "$bin" "$@") 2>$name.err" "$name.txt" </dev/null >/dev/null 2>&1 &
  pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^starfield$' | head -n1)
  [ -n "$window" ] && xdotool windowfocus --sync "$window"
}
# Waits up to 5 seconds for the run to end; its exit status is in $status.
finish() {
  local name=$1
  status=timeout
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: still running"
    kill "$pid"
  fi
  wait "$pid"
  status=$?
  [ -s "$name.err" ] && fail "$name: standard error: $(cat "$name.err")"
}
# "lit grey coloured" pixel counts of a rectangle of a screenshot.
count() { "$probe" stats "$@"; }
# Grabs the window until the rectangle has lit pixels (the display has
# caught up), at most 5 seconds.
grab_until_lit() {
  local file=$1
  shift
  for _ in $(seq 50); do
    "$probe" grab "$window" "$file" >/dev/null || return 1
    read -r lit _ < <(count "$file" "$@")
    [ "$lit" -gt 0 ] && return 0
    sleep 0.1
  done
  return 1
}

# The prompt, 100 stars, a look at them, a screenshot, a key to end.
start main --display=window
if [ -z "$window" ]; then
  fail "no window appeared: $(cat main.err)"
else
  read -r width height < <("$probe" grab "$window" prompt.png)
  [ "$width" -eq $((height * 4 / 3)) ] || fail "the window is ${width}x$height, not 4:3"
  # The prompt on the top row of 25, nothing below it.
  row=$((height / 25))
  grab_until_lit prompt.png 0 0 "$width" "$row" || fail "no prompt on the top row"
  read -r lit grey coloured < <(count prompt.png 0 0 "$width" "$row")
  [ "$lit" -gt 200 ] && [ "$coloured" -eq 0 ] || fail "prompt row: $lit lit, $coloured coloured"
  read -r lit _ < <(count prompt.png 0 "$((row * 2))" "$width" "$((height - row * 2))")
  [ "$lit" -eq 0 ] || fail "$lit lit pixels below the prompt"

  xdotool key 1 0 0 Return
  sleep 1
  # Grey stars on black over the whole 4:3 picture.
  grab_until_lit stars.png 0 "$((row * 2))" "$width" "$((height - row * 2))" || fail "no stars"
  read -r lit grey coloured < <(count stars.png 0 0 "$width" "$height")
  [ "$lit" -gt 30 ] && [ "$lit" -lt $((width * height / 20)) ] && [ "$coloured" -eq 0 ] ||
    fail "stars: $lit lit, $coloured coloured of ${width}x$height"
  for half in "0 0" "$((width / 2)) 0" "0 $((height / 2))" "$((width / 2)) $((height / 2))"; do
    read -r lit _ < <(count stars.png $half $((width / 2)) $((height / 2)))
    [ "$lit" -gt 0 ] || fail "no stars in the quarter at $half"
  done

  # PrtSc: the display as shown, into a numbered PNG; the program sees no key.
  xdotool key Print
  for _ in $(seq 30); do [ -s starfield-0001.png ] && break; sleep 0.1; done
  if [ -s starfield-0001.png ]; then
    read -r lit grey coloured < <(count starfield-0001.png 0 0 "$width" "$height")
    [ "$lit" -gt 30 ] && [ "$coloured" -eq 0 ] || fail "PrtSc screenshot: $lit lit, $coloured coloured"
    [ "$(od -An -tx1 -j16 -N8 starfield-0001.png | tr -d ' \n')" = \
      "$(printf '%08x%08x' "$width" "$height")" ] || fail "PrtSc screenshot is not ${width}x$height"
  else
    fail "PrtSc wrote no screenshot"
  fi
  kill -0 "$pid" 2>/dev/null || fail "PrtSc ended the animation"

  # A resized window keeps the 4:3 picture between black bars.
  xdotool windowmove --sync "$window" 0 0 windowsize --sync "$window" 1200 600
  sleep 0.5
  grab_until_lit wide.png 200 0 800 600 || fail "nothing shown in the resized window"
  read -r lit _ < <(count wide.png 0 0 200 600)
  read -r lit2 _ < <(count wide.png 1000 0 200 600)
  [ "$lit" -eq 0 ] && [ "$lit2" -eq 0 ] || fail "the bars beside the picture are not black: $lit, $lit2"

  xdotool key x
  finish main
  [ "$status" = 0 ] || fail "exit status $status after a key"
  grep -q 'Tervana starfield by Mossbell!' main.txt ||
    fail "the closing line did not reach the terminal: $(cat -A main.txt)"
fi

# Closing the window ends the program at once, with status 0, from the
# prompt (whose text then stays in the terminal) and from the animation.
start prompt --display=window
xdotool type --delay 20 12
sleep 0.3
"$probe" close "$window"
finish prompt
[ "$status" = 0 ] || fail "closed at the prompt: exit status $status"
grep -q 'Number of stars (0 to end, 1760 = max):12' prompt.txt || fail "closed at the prompt: $(cat -A prompt.txt)"

start animation --display=auto --keys='1760\r'
[ -n "$window" ] || fail "auto did not open a window in a graphical session"
sleep 0.5
"$probe" close "$window"
finish animation
[ "$status" = 0 ] || fail "closed during the animation: exit status $status"

# Ctrl+C at the prompt is a break; closing the window also ends the key
# wait after it.
start break --display=window
xdotool type --delay 50 12
xdotool key ctrl+c
sleep 0.3
"$probe" close "$window"
finish break
[ "$status" = 0 ] || fail "closed after a break: exit status $status"
grep -q 'Number of stars (0 to end, 1760 = max):12\*Break\*' break.txt &&
  grep -q 'Hit any key to return to system' break.txt ||
  fail "the break report did not reach the terminal: $(cat break.txt)"

# Without a display that works, auto quietly does without the window, and
# window says why it cannot be had.
DISPLAY=:9999 setsid -w "$bin" --display=auto --keys='0\r' </dev/null >auto.out 2>auto.err
status=$?
[ "$status" = 0 ] && [ ! -s auto.err ] && grep -q 'Number of stars' auto.out ||
  fail "auto without a display: status $status, stderr $(cat auto.err)"
DISPLAY=:9999 "$bin" --display=window --keys='0\r' </dev/null >window.out 2>window.err
status=$?
[ "$status" = 2 ] && [ "$(wc -l <window.err)" = 1 ] && grep -q 'cannot open a window' window.err ||
  fail "window without a display: status $status, stderr $(cat window.err)"

[ $failures -eq 0 ] && echo "window end-to-end tests passed"
exit $failures
