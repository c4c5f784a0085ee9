#!/usr/bin/env bash
# --look=crt as the X server has the window: with SDL's software renderer
# and with the default one, a 1440x1080 window shows the monitor's look of
# the frame on show pixel for pixel, the same pixels as the look drawn
# alone (and so as the page, which draws them with the same code).
. "$(dirname "$0")/x_support.sh"
frames=$(realpath "$3")

# No window manager: the window takes the size it is given, all of it drawn.
start_xvfb 1920x1200
for renderer in software default; do
  if [ $renderer = software ]; then export SDL_RENDER_DRIVER=software; else unset SDL_RENDER_DRIVER; fi
  # Two frames a second, so that each stays on the screen long enough to be
  # grabbed and told apart; the run ends at frame 60.
  "$bin" --display=window --look=crt --fps=2 --frames=60 --keys='1760\r' 2>"$renderer.err" &
  pid=$!
  window=$("$probe" find starfield 60 visible)
  if [ -z "$window" ]; then
    fail "$renderer: no window appeared: $(cat "$renderer.err")"
    kill "$pid" 2>/dev/null
    wait "$pid"
    continue
  fi
  xdotool windowsize --sync "$window" 1440 1080
  found=
  for _ in $(seq 60); do
    read -r width height < <("$probe" grab "$window" grab.png)
    if [ "${width:-0}x${height:-0}" = 1440x1080 ] &&
      found=$("$frames" grab.png 0 0 1440 1080 60); then
      break
    fi
    found=
    kill -0 "$pid" 2>/dev/null || break
  done
  [ -n "$found" ] && echo "$renderer: the window shows the look of $found"
  [ -n "$found" ] || fail "$renderer: the window never showed the look of a frame: ${width:-?}x${height:-?}, $("$frames" grab.png 0 0 1440 1080 60)"
  "$probe" close "$window"
  wait "$pid"
  [ -s "$renderer.err" ] && fail "$renderer: standard error: $(cat "$renderer.err")"
done
[ "$failures" -eq 0 ] && echo "the window showed the look's pixels with both renderers"
exit $((failures > 0))
