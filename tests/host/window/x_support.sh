# Shared by the window's end-to-end tests: a folder, virtual X servers of the
# test's own (with or without a window manager), and looking at windows
# through them. Sourced with the binary and the probe as $1 and $2.
set -u
bin=$(realpath "$1")
probe=$(realpath "$2")
dir=$(mktemp -d)
servers=()
# Commands a test adds for its own cleaning up, run before the servers go.
on_exit=()
cleanup() {
  local c p
  for c in "${on_exit[@]}"; do eval "$c" 2>/dev/null; done
  for p in "${servers[@]}"; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
unset WAYLAND_DISPLAY XAUTHORITY SDL_AUDIODRIVER

# Starts an X server of the given size and points DISPLAY there; the
# server's process is in $xvfb. The server picks a free display number
# itself and tells it, so tests running side by side never meet.
start_xvfb() {
  local size=$1 log=xvfb-$1.log
  # Only the abstract socket, which goes with the server: a socket in
  # /tmp/.X11-unix would leave that folder behind.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -nolisten unix -noreset 3>"display-$size.txt" 2>"$log" &
  xvfb=$!
  servers+=("$xvfb")
  for _ in $(seq 100); do grep -q . "display-$size.txt" 2>/dev/null && break; sleep 0.1; done
  local number
  number=$(head -n1 "display-$size.txt")
  [ -n "$number" ] || { echo "FAIL: Xvfb did not start: $(cat "$log")"; exit 1; }
  export DISPLAY=":$number"
}

# The same with openbox on it.
start_x() {
  local size=$1
  start_xvfb "$size"
  # Without its default key bindings, which take PrtSc for a screenshot tool.
  [ -f openbox.xml ] || cat >openbox.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <!-- (With no binding at all, openbox takes its default ones.) -->
  <keyboard><keybind key="W-F12"><action name="Unfocus"/></keybind></keyboard>
  <mouse/>
</openbox_config>
XML
  openbox --config-file "$dir/openbox.xml" >"openbox-$size.log" 2>&1 &
  servers+=("$!")
  # The window manager is there once it has claimed the screen.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "FAIL: openbox did not start: $(cat "openbox-$size.log")"
  exit 1
}

# "lit grey coloured" pixel counts of a rectangle of a screenshot.
count() { "$probe" stats "$@"; }
# Grabs the window $window (or the one given with -w) until the rectangle
# has lit pixels (the display has caught up), at most 30 seconds: only a
# failing run waits that long, and a loaded machine may need much of it.
grab_until_lit() {
  local of=${window:-}
  if [ "$1" = -w ]; then of=$2; shift 2; fi
  local file=$1
  shift
  for _ in $(seq 300); do
    "$probe" grab "$of" "$file" >/dev/null || return 1
    read -r lit _ < <(count "$file" "$@")
    [ "$lit" -gt 0 ] && return 0
    sleep 0.1
  done
  return 1
}
