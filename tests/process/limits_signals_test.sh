#!/usr/bin/env bash
# The limits and signals of a hostile environment, headless: a file-size
# limit is a failed write (status 1, one message, the earlier file kept),
# and whatever signal ends a run, no temporary file is left behind.
set -u
bin=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
temporaries() { find . -name '*.tmp'; }

# ulimit -f 1 (1024 bytes), the signal at its default: each file alone.
for option in --record=out.gif --screenshot=out.png; do
  file=${option#*=}
  echo earlier >"$file"
  (ulimit -f 1 && exec "$bin" --display=none --keys='1760\r' --frames=100 "$option") >/dev/null 2>err.txt
  status=$?
  [ $status -eq 1 ] || fail "$option under ulimit -f 1: status $status"
  [ "$(wc -l <err.txt)" -eq 1 ] && grep -qx "starfield: cannot write $file: .*File too large.*" err.txt ||
    fail "$option under ulimit -f 1: stderr $(cat err.txt)"
  [ "$(cat "$file")" = earlier ] || fail "$option under ulimit -f 1: the earlier file was not kept"
  [ -z "$(temporaries)" ] || fail "$option under ulimit -f 1: left $(temporaries)"
  rm -f "$file"
done

# Every catchable signal that ends a process, during a recording of some
# frames: its status, no temporary file; asked to stop (INT, TERM, HUP),
# the recording is finished first, without a word on standard error. Job
# control, so that SIGINT is not ignored in the background; no core files
# for QUIT and XCPU.
ulimit -c 0
set -m
for sig in TERM INT HUP QUIT USR1 USR2 ALRM PROF VTALRM XCPU XFSZ PWR STKFLT IO RTMIN RTMIN+3 RTMAX; do
  rm -f sig.gif
  "$bin" --display=none --keys='1760\r' --fps=70 --record=sig.gif >/dev/null 2>err.txt &
  pid=$!
  for _ in $(seq 2000); do
    [ -n "$(find . -name '.sig.gif.*.tmp' -size +20k)" ] && break
    sleep 0.01
  done
  kill -s "$sig" $pid
  wait $pid 2>/dev/null
  status=$?
  [ $status -eq $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig: status $status"
  [ -z "$(temporaries)" ] || fail "SIG$sig: left $(temporaries)"
  case $sig in
    TERM | INT | HUP)
      [ "$(head -c 6 sig.gif 2>/dev/null)" = GIF89a ] && [ "$(tail -c 1 sig.gif 2>/dev/null | od -An -tx1 | tr -d ' ')" = 3b ] ||
        fail "SIG$sig: the recording was not finished"
      [ -s err.txt ] && fail "SIG$sig: stderr $(cat err.txt)" ;;
    *) [ -e sig.gif ] && fail "SIG$sig: a recording cut short was given its name" ;;
  esac
done
set +m

# A temporary file of a run that was killed outright is removed by the next
# run that writes beside it; one of a live process, another name's, or
# another kind of file is left alone.
sleep 100 & alive=$!
echo stale >.keep.gif.999999999-0.tmp
echo live >".keep.gif.$alive-0.tmp"
echo other >.other.gif.999999999-0.tmp
mkdir .keep.gif.999999998-0.tmp
"$bin" --display=none --keys='1\r' --frames=2 --record=keep.gif >/dev/null 2>err.txt || fail "stale: $(cat err.txt)"
[ -e .keep.gif.999999999-0.tmp ] && fail "a dead run's temporary file stayed"
[ -e ".keep.gif.$alive-0.tmp" ] && [ -e .other.gif.999999999-0.tmp ] && [ -d .keep.gif.999999998-0.tmp ] ||
  fail "removed what was not a dead run's temporary file of this name: $(ls -a)"
kill $alive
wait $alive 2>/dev/null

# Names from outside in messages: one line each, control characters escaped.
"$bin" --display=none --keys='1\r' --frames=2 --screenshot=$'nosuch/a\nb\e]0;title\a\e[31m.png' >/dev/null 2>err.txt
[ $? -eq 1 ] && [ "$(wc -l <err.txt)" -eq 1 ] &&
  grep -qxF 'starfield: cannot write nosuch/a\x0Ab\x1B]0;title\x07\x1B[31m.png: No such file or directory' err.txt ||
  fail "a path with controls: $(od -c err.txt | head)"
# SDL unloads the display libraries it tried, so a sanitizer build cannot
# tell their allocations from the program's: its leak report is left out here.
DISPLAY=$'\e]0;title\a:99\nx' WAYLAND_DISPLAY= ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$bin" --display=window >/dev/null 2>err.txt
status=$?
# (A build without the window says only that.)
if ! grep -q 'has no window' err.txt; then
  [ $status -eq 255 ] && [ "$(wc -l <err.txt)" -eq 1 ] &&
    grep -qF 'the display \x1B]0;title\x07:99\x0Ax cannot be reached' err.txt &&
    ! grep -q $'\e' err.txt || fail "DISPLAY with controls: status $status, $(od -c err.txt | head)"
fi

[ $failures -eq 0 ] && echo "limits and signals tests passed"
exit $failures
