# Shared by the tmux tests: a private tmux server, its pane, and waiting.
# Each test has its own socket and folder, so they run side by side.
bin=$1
dir=$(mktemp -d)
# A fresh server (and socket) for every pane: one just killed may still be
# going away.
base="starfield-$(basename "$0" .sh)-$$"
servers=0
sock="$base-0"
failures=0
tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
  local n
  for n in $(seq 0 "$servers"); do tmux -L "$base-$n" kill-server 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
capture() { tm capture-pane -p -e -t t; }
screen() { tm capture-pane -p -t t; }
pane() { tm display-message -p -t t "$1"; }
# Waits up to 10 s for a condition (a shell command) to hold.
wait_for() {
  local i
  for i in $(seq 200); do
    if eval "$1"; then return 0; fi
    sleep 0.05
  done
  return 1
}
shows() { screen | grep -qF -- "$1"; }
# Half blocks, Braille patterns or coloured cells: the picture is on the screen.
shows_picture() { capture | LC_ALL=C grep -q $'\xe2\x96\x80\|\xe2[\xa0-\xa3]\|48;2;[1-9]\|48;5;2[3-5][0-9]'; }
in_alternate_screen() { [ "$(pane '#{alternate_on}')" = 1 ]; }
cursor_shown() { [ "$(pane '#{cursor_flag}')" = 1 ]; }
# The program started by the pane's shell.
program_pid() {
  local shell
  shell=$(pane '#{pane_pid}')
  cat "/proc/$shell/task/$shell/children" 2>/dev/null | awk '{print $1}'
}
start_pane() {  # a command for the pane's shell, and its columns and rows (100x30)
  servers=$((servers + 1))
  sock="$base-$servers"
  env -u TMUX TERM=xterm-256color tmux -L "$sock" -f /dev/null new-session -d -s t -x "${2:-100}" -y "${3:-30}" "$1"
  tm set-option -t t remain-on-exit on >/dev/null
}
finish() {
  [ $failures -eq 0 ] && exit 0
  echo "--- last screen:"; screen
  exit 1
}
