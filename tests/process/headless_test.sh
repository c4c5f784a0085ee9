#!/usr/bin/env bash
# The real binary, headless, through its command line.
set -u
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
crlf() { printf '%s\r\n' "$@"; }

# A screenshot after 50 frames and the console text on standard output.
"$bin" --display=none --keys='1760\r' --frames=50 --screenshot=shot.png >out.txt 2>err.txt
[ $? -eq 0 ] || fail "1760 stars: exit status"
cmp -s out.txt <(crlf 'Number of stars (0 to end, 1760 = max):' 'Tervana starfield by Mossbell!') ||
  fail "1760 stars: standard output was $(od -c out.txt | head -5)"
[ -s err.txt ] && fail "1760 stars: standard error: $(cat err.txt)"
# PNG signature, then IHDR: width 320, height 200, depth 8, colour type 3.
[ "$(od -An -tx1 -N8 shot.png | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "screenshot is not a PNG"
[ "$(od -An -tx1 -j16 -N10 shot.png | tr -d ' \n')" = 00000140000000c80803 ] || fail "screenshot is not 320x200 indexed"
cp shot.png first.png
"$bin" --display=none --keys='1760\r' --frames=50 --screenshot=shot.png >/dev/null
cmp -s shot.png first.png || fail "the same count gave another picture"

# A recording without a display.
"$bin" --display=none --keys='1760\r' --frames=5 --record=rec.gif >/dev/null 2>err.txt
[ $? -eq 0 ] && [ ! -s err.txt ] && [ "$(head -c6 rec.gif)" = GIF89a ] || fail "--record: $(cat err.txt)"

# 0 ends at once: the prompt, then nothing.
"$bin" --display=none --keys='0\r' >out.txt
[ $? -eq 0 ] || fail "0: exit status"
cmp -s out.txt <(crlf 'Number of stars (0 to end, 1760 = max):') || fail "0: output $(od -c out.txt)"

# Too many, then 5 stars.
"$bin" --display=none --keys='1761\r5\r' --frames=3 >out.txt
cmp -s out.txt <(crlf 'Number of stars (0 to end, 1760 = max):' 'Too many!' \
  'Number of stars (0 to end, 1760 = max):' 'Tervana starfield by Mossbell!') || fail "1761 then 5: $(od -c out.txt)"

# A key typed ahead after Enter: exactly one frame, then the exit sequence.
"$bin" --display=none --keys='100\rx' --record=/dev/null >out.txt 2>/dev/null
[ $? -eq 0 ] || fail "typed-ahead key: exit status"
grep -q 'Tervana starfield by Mossbell!' out.txt || fail "typed-ahead key: no closing line"

# Nothing to write when no frame was drawn: each problem on a line of its
# own after the program's name, and a failed status.
"$bin" --display=none --keys='0\r' --screenshot=none.png --record=none.gif >/dev/null 2>err.txt
status=$?
[ $status -eq 1 ] || fail "no frame: status $status"
[ "$(grep -c '^starfield: no frame was drawn, so no \(screenshot\|recording\) was written$' err.txt)" -eq 2 ] &&
  [ "$(wc -l <err.txt)" -eq 2 ] || fail "no frame: stderr $(cat err.txt)"

# Bad options: one line on standard error naming it, status 2, nothing done.
for bad in --bogus --display=tv --fps=0 '--keys={Nope}' --frames=abc; do
  "$bin" "$bad" --screenshot=bad.png >out.txt 2>err.txt </dev/null
  status=$?
  [ $status -eq 2 ] || fail "$bad: status $status"
  [ "$(wc -l <err.txt)" -eq 1 ] || fail "$bad: stderr $(cat err.txt)"
  [ -s out.txt ] && fail "$bad: wrote to standard output"
  [ -e bad.png ] && fail "$bad: did something"
done

"$bin" --help >out.txt && grep -q -- '--display' out.txt || fail "--help"
"$bin" --version | grep -q '^starfield [0-9]' || fail "--version"

[ $failures -eq 0 ] && echo "headless process tests passed"
exit $failures
