#!/usr/bin/env bash
# The window end to end: the real binary in a virtual X server of this test's
# own with a window manager, started from a terminal (a pty from `script`) or
# as a desktop starts it, typed at with real X key events, and looked at
# through the X server.
. "$(dirname "$0")/x_support.sh"
icon=$(realpath "$3")

start_x 1280x1024

pid=
window=
# Starts the binary from a terminal; its terminal output goes to $1.txt.
start() {
  local name=$1
  shift
  script -qfec "$(printf '%q ' "$bin" "$@") 2>$name.err" "$name.txt" </dev/null >/dev/null 2>&1 &
  pid=$!
  window=$("$probe" find starfield 60 visible)
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window"
  else
    # What the program got to, and no more waiting on a window that is not
    # there.
    fail "$name: no window appeared in 60 s; the program $(kill -0 "$pid" 2>/dev/null &&
      echo is still running || echo has ended), its standard error: $(cat "$name.err"), its terminal: $(cat -A "$name.txt")"
    kill "$pid" 2>/dev/null
  fi
}
# Waits for the run to end (up to 30 seconds: a loaded machine is slow to
# start a sanitizer build's window); its exit status is in $status.
# Standard error must be empty unless a second argument says otherwise.
finish() {
  local name=$1 stderr=${2:-empty}
  status=timeout
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: still running"
    kill "$pid"
  fi
  wait "$pid"
  status=$?
  [ "$stderr" = empty ] && [ -s "$name.err" ] && fail "$name: standard error: $(cat "$name.err")"
  return 0
}
# Waits up to 30 seconds for the probe's view of the pointer to be $1, moving
# the pointer over the window first if $2 says so.
pointer_becomes() {
  for i in $(seq 300); do
    [ "${2:-}" = moving ] && xdotool mousemove --window "$window" $((100 + i % 2)) 100
    [ "$("$probe" pointer)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# The prompt, 100 stars, a look at them, a screenshot, a key to end.
start main --display=window
if [ -n "$window" ]; then
  read -r width height < <("$probe" grab "$window" prompt.png)
  [ "$width" -eq $((height * 4 / 3)) ] || fail "the window is ${width}x$height, not 4:3"
  # The icon is the program's own, as the build drew it.
  [ "$("$probe" icon "$window" "$icon")" = "128x128 same" ] ||
    fail "window icon: $("$probe" icon "$window" "$icon" 2>&1)"
  # The prompt on the top row of 25, nothing below it.
  row=$((height / 25))
  grab_until_lit prompt.png 0 0 "$width" "$row" || fail "no prompt on the top row"
  read -r lit grey coloured < <(count prompt.png 0 0 "$width" "$row")
  [ "$lit" -gt 200 ] && [ "$coloured" -eq 0 ] || fail "prompt row: $lit lit, $coloured coloured"
  read -r lit _ < <(count prompt.png 0 "$((row * 2))" "$width" "$((height - row * 2))")
  [ "$lit" -eq 0 ] || fail "$lit lit pixels below the prompt"

  # The pointer shows while it moves over the window and hides when still.
  pointer_becomes shown moving || fail "the pointer does not show while it moves"
  pointer_becomes hidden || fail "the pointer does not hide when still"
  # A beep (Up at the prompt) with no audio device: silent, and no message.
  xdotool key Up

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

# A break with the prompt on row 24, the last of the text area: the window
# shows the key prompt written from column 1 over the prompt (the band of
# its first 31 cells changes), and the screen it showed, written to the
# terminal when it closes, has nothing moved.
start break24 --display=window
if [ -n "$window" ]; then
  for _ in 1 2 3 4 5 6 7; do xdotool type --delay 20 abc && xdotool key Return; done
  xdotool type --delay 20 1761 && xdotool key Return
  read -r width height < <("$probe" grab "$window" row24.png)
  band=(0 $((height * 23 / 25)) $((width * 31 / 80)) $((height / 25)))
  grab_until_lit row24.png "${band[@]}" || fail "break24: no prompt on row 24"
  read -r before _ < <(count row24.png "${band[@]}")
  xdotool type --delay 20 12 && xdotool key ctrl+c
  changed=
  for _ in $(seq 50); do
    "$probe" grab "$window" row24.png >/dev/null
    read -r lit _ < <(count row24.png "${band[@]}")
    [ "$lit" != "$before" ] && { changed=1; break; }
    sleep 0.1
  done
  [ -n "$changed" ] || fail "break24: row 24 did not change after Ctrl+C"
  "$probe" close "$window"
fi
finish break24
broken='Hit any key to return to system = max):12*Break*'
[ "$(tr -d '\r' <break24.txt | grep -xF -B3 "$broken")" = "$(printf '%s\n' 'Redo from start' \
  'Number of stars (0 to end, 1760 = max):1761' 'Too many!' "$broken")" ] &&
  [ "$(tr -d '\r' <break24.txt | grep -c 'Number of stars (0 to end, 1760 = max):abc')" = 7 ] ||
  fail "break24: the window's screen was $(cat -v break24.txt)"

# Without a display that works, auto does without the window after one
# line saying why (here without a terminal too), and window says why it
# cannot be had.
DISPLAY=:9999 setsid -w "$bin" --display=auto --keys='0\r' </dev/null >auto.out 2>auto.err
status=$?
[ "$status" = 0 ] && [ "$(wc -l <auto.err)" = 1 ] && grep -q 'Number of stars' auto.out &&
  grep -q '^starfield: cannot open a window: the display :9999 cannot be reached.*; running without a display$' auto.err ||
  fail "auto without a display: status $status, stderr $(cat auto.err)"
DISPLAY=:9999 "$bin" --display=window --keys='0\r' </dev/null >window.out 2>window.err
status=$?
[ "$status" = 255 ] && [ "$(wc -l <window.err)" = 1 ] &&
  grep -q '^starfield: cannot open a window: the display :9999 cannot be reached' window.err ||
  fail "window without a display: status $status, stderr $(cat window.err)"
env -u DISPLAY "$bin" --display=window --keys='0\r' </dev/null >window.out 2>window.err
status=$?
[ "$status" = 255 ] && [ "$(wc -l <window.err)" = 1 ] &&
  grep -q '^starfield: cannot open a window: there is no graphical session' window.err ||
  fail "window without DISPLAY: status $status, stderr $(cat window.err)"

# Started from a desktop: no terminal, standard input and output /dev/null.
# All the text is in the window, and the end stays there until a key.
setsid -w "$bin" --display=window </dev/null >/dev/null 2>desktop.err &
pid=$!
window=$("$probe" find starfield 60 visible)
if [ -z "$window" ]; then
  fail "desktop: no window appeared: $(cat desktop.err)"
else
  xdotool windowfocus --sync "$window"
  read -r width height < <("$probe" grab "$window" desktop.png)
  row=$((height / 25))
  grab_until_lit desktop.png 0 0 "$width" "$row" || fail "desktop: no prompt"
  xdotool type --delay 20 abc
  xdotool key Return
  grab_until_lit redo.png 0 "$((row * 2))" "$width" "$row" || fail "desktop: no Redo from start"
  grab_until_lit redo.png 0 "$((row * 3))" "$width" "$row" || fail "desktop: no second prompt"
  xdotool type --delay 20 100
  xdotool key Return
  grab_until_lit stars.png 0 "$((row * 5))" "$width" "$((height - row * 5))" ||
    fail "desktop: no stars"
  xdotool key x
  "$probe" find 'starfield (ended)' 60 >/dev/null ||
    fail "desktop: the title does not say the program has ended"
  # The closing line alone (30 characters of 80) on the top row.
  grab_until_lit end.png 0 0 "$width" "$row" || fail "desktop: no closing line"
  read -r lit _ < <(count end.png 0 0 "$((width * 30 / 80))" "$row")
  read -r right _ < <(count end.png "$((width * 31 / 80))" 0 "$width" "$height")
  # Below it only the cursor, in the first cell of the next row.
  read -r below _ < <(count end.png "$((width / 80))" "$row" "$width" "$row")
  # (Rows are 28.8 pixels high here: the next row starts past the cursor's.)
  read -r further _ < <(count end.png 0 "$(((height * 2 + 24) / 25))" "$width" "$height")
  below=$((below + further))
  [ "$lit" -gt 200 ] && [ "$right" -eq 0 ] && [ "$below" -eq 0 ] ||
    fail "desktop: the end screen is not the closing line: $lit lit, $right to its right, $below below"
  kill -0 "$pid" 2>/dev/null || fail "desktop: the window did not stay after the end"
  xdotool key space
  finish desktop
  [ "$status" = 0 ] || fail "desktop: exit status $status"
fi

# Started from a terminal with standard output a file: the file gets the
# console text, as on the original.
script -qfec "$(printf '%q ' "$bin" --display=window --keys='abc\r0\r') >redirected.out 2>redirected.err" \
  redirected.txt </dev/null >/dev/null 2>&1 &
pid=$!
finish redirected
# (What is typed is echoed on the display, not into the file.)
[ "$status" = 0 ] && grep -q 'Redo from start' redirected.out &&
  [ "$(grep -c '^Number of stars (0 to end, 1760 = max):' redirected.out)" = 2 ] ||
  fail "standard output to a file: status $status, $(cat -A redirected.out)"

# The beep: three in a row reach SDL's disk audio driver one after another;
# --mute opens no audio at all.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=1
SDL_DISKAUDIOFILE=$dir/beep.raw start beep --display=window --keys='{Up}{Up}{Up}'
for _ in $(seq 100); do [ "$(stat -c %s beep.raw 2>/dev/null || echo 0)" -ge 192000 ] && break; sleep 0.1; done
"$probe" close "$window"
finish beep
read -r tone changes < <(od -An -v -td2 -w2 -N192000 beep.raw |
  awk '$1 != 0 { n++; if (last != "" && $1 != last) c++; last = $1 } END { print n + 0, c + 0 }')
# 31/64 s each at 48000 a second; about 896 Hz, so two sign changes a period.
hz=$(awk -v c="$changes" -v n="$tone" 'BEGIN { if (n) printf "%d", c / 2 / (n / 48000) }')
[ "$tone" = $((3 * 23250)) ] && [ "${hz:-0}" -ge 887 ] && [ "${hz:-0}" -le 905 ] ||
  fail "beep: $tone samples of tone at ${hz:-?} Hz"
SDL_DISKAUDIOFILE=$dir/mute.raw start mute --display=window --mute --keys='{Up}{Up}{Up}'
read -r width height < <("$probe" grab "$window" mute.png)
grab_until_lit mute.png 0 0 "$width" "$((height / 25))" || fail "mute: no prompt"
"$probe" close "$window"
finish mute
[ -e mute.raw ] && fail "--mute opened the audio: $(stat -c %s mute.raw) bytes"
unset SDL_AUDIODRIVER SDL_DISKAUDIODELAY

# --scale is held to the desktop, with a note.
start scale --display=window --scale=8
# (Part of the frame is off the screen, where the server cannot read it.)
read -r width height < <(xdotool getwindowgeometry "$window" | awk -F'[ x]+' '/Geometry/ {print $3, $4}')
"$probe" close "$window"
finish scale stderr
[ "$width" = 1280 ] && [ "$height" = 960 ] &&
  [ "$(cat scale.err)" = "starfield: --scale=8 does not fit the screen (1280x1024 usable); using --scale=4" ] ||
  fail "--scale=8 on 1280x1024: ${width}x$height, stderr $(cat scale.err)"

# Another program destroys the window at the prompt: a message, status 3,
# and the prompt with what was typed in the terminal.
start destroyed --display=window
read -r width height < <("$probe" grab "$window" typed.png)
xdotool type --delay 50 12
# The second digit after the prompt's 39 characters.
grab_until_lit typed.png $((width * 40 / 80)) 0 $((width / 80)) $((height / 25)) ||
  fail "destroyed: the digits typed did not show"
xdotool windowclose "$window"
finish destroyed stderr
[ "$status" = 3 ] && [ "$(cat destroyed.err)" = "starfield: another program destroyed the window" ] &&
  grep -q 'Number of stars (0 to end, 1760 = max):12' destroyed.txt ||
  fail "window destroyed: status $status, stderr $(cat destroyed.err), terminal $(cat -A destroyed.txt)"

# A scale that fits the screen only without the window manager's frame is
# held to what fits with it, so the title bar stays on the screen.
start_x 1280x970
start framed --display=window --scale=4
# (The window is made smaller once the window manager has told its frame,
# a little after it first shows.)
for _ in $(seq 300); do
  [ -n "$window" ] || break
  read -r width height < <(xdotool getwindowgeometry "$window" | awk -F'[ x]+' '/Geometry/ {print $3, $4}')
  [ "$width" = 960 ] && break
  sleep 0.1
done
frame=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //')
"$probe" close "$window"
finish framed stderr
[ "$width" = 960 ] && [ "$height" = 720 ] &&
  [ "$(cat framed.err)" = "starfield: --scale=4 does not fit the screen (1280x970 usable, less the window's frame); using --scale=3" ] ||
  fail "--scale=4 on 1280x970 with a frame of $frame: ${width}x$height, stderr $(cat framed.err)"
kill "$xvfb"

# On a screen larger than four times the picture the window grows with it;
# then its X server goes away in the middle of the animation.
start_x 2560x1600
start big --display=window
read -r width height < <("$probe" grab "$window" big.png)
[ "$width" = 1920 ] && [ "$height" = 1440 ] || fail "default size on 2560x1600: ${width}x$height"
row=$((height / 25))
xdotool type --delay 50 1760
grab_until_lit typed.png $((width * 42 / 80)) 0 $((width / 80)) "$row" ||
  fail "big: the digits typed did not show"
xdotool key Return
grab_until_lit bigstars.png 0 "$((row * 2))" "$width" "$((height - row * 2))" || fail "big: no stars"
kill "$xvfb"
finish big stderr
[ "$status" = 3 ] && [ "$(wc -l <big.err)" = 1 ] &&
  grep -q "^starfield: the window's display $DISPLAY went away" big.err &&
  grep -q 'Number of stars (0 to end, 1760 = max):1760' big.txt ||
  fail "X server gone: status $status, stderr $(cat big.err), terminal $(cat -A big.txt)"

[ $failures -eq 0 ] && echo "window end-to-end tests passed"
exit $failures
