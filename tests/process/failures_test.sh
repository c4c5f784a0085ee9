#!/usr/bin/env bash
# Failures of what surrounds the program (its command line, its standard
# streams, the files it writes, signals) are reported as failures, and never
# leave half a file behind.
set -u
bin=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Every line on standard error is the program's own.
all_prefixed() { [ -s "$1" ] && ! grep -qv '^starfield: ' "$1"; }

# Malformed key names and an option with the next option for its value:
# one line naming the bad part, status 2.
usage_error() {
  "$bin" --display=none "$@" >out.txt 2>err.txt </dev/null
  status=$?
  [ $status -eq 2 ] || fail "$*: status $status"
  [ "$(wc -l <err.txt)" -eq 1 ] && all_prefixed err.txt || fail "$*: stderr $(cat err.txt)"
}
for keys in '{F2147483648}' '{Ctrl+F99999999999}' '{Alt+F4294967297}' '{F1x}' '{F1 }' '{F01}'; do
  usage_error --keys="$keys"
  grep -qF "$keys" err.txt || fail "the message does not name $keys: $(cat err.txt)"
done
usage_error --screenshot --display=none
[ -e --display=none ] && fail "wrote a file named after an option"

# Standard output that cannot be written: the reason and status 1.
run0() { "$bin" --display=none --keys='0\r' "$@"; }
run0 >&- 2>err.txt
status=$?
[ $status -eq 1 ] && grep -qx 'starfield: standard output: .*' err.txt || fail "closed stdout: $status $(cat err.txt)"
run0 >/dev/full 2>err.txt
status=$?
[ $status -eq 1 ] && grep -qx 'starfield: standard output: No space left on device' err.txt ||
  fail "/dev/full: $status $(cat err.txt)"
"$bin" --help >/dev/full 2>err.txt
[ $? -eq 1 ] && all_prefixed err.txt || fail "--help to /dev/full: $(cat err.txt)"
# A reader that went away ends the program quietly, as the signal for it does.
# (A pipe whose only reader has closed it before the program starts.)
mkfifo gone
exec 4<>gone 5>gone 4<&-
"$bin" --display=none --keys='1\r' --frames=2 >&5 2>err.txt
status=$?
exec 5>&-
[ "$status" -eq $((128 + 13)) ] && [ ! -s err.txt ] || fail "closed pipe: status $status $(cat err.txt)"

# Standard input that cannot be read is not the end of the input.
mkdir folder
"$bin" --display=none <folder >out.txt 2>err.txt
status=$?
[ $status -eq 1 ] && grep -qx 'starfield: standard input: Is a directory' err.txt || fail "directory stdin: $status $(cat err.txt)"
grep -q 'Input past end of file' out.txt && fail "directory stdin reported as the end of input"
"$bin" --display=none 0>writeonly >out.txt 2>err.txt
status=$?
[ $status -eq 1 ] && grep -q '^starfield: standard input: ' err.txt || fail "write-only stdin: $status $(cat err.txt)"

# New files get 0666 less the umask.
(umask 022 && "$bin" --display=none --keys='1\r' --frames=2 --screenshot=a.png --record=a.gif >/dev/null)
[ "$(stat -c %a a.png a.gif | tr '\n' ' ')" = "644 644 " ] || fail "modes $(stat -c '%n %a' a.png a.gif)"

# A full disk (a file size limit does the same): one message per file,
# the earlier files kept, no temporary file left.
echo earlier >shot.png
echo earlier >rec.gif
(trap '' XFSZ && ulimit -f 4 && exec "$bin" --display=none --keys='1760\r' --frames=50 \
  --screenshot=shot.png --record=rec.gif) >/dev/null 2>err.txt
status=$?
[ $status -eq 1 ] || fail "full disk: status $status"
[ "$(wc -l <err.txt)" -eq 2 ] && all_prefixed err.txt || fail "full disk: stderr $(cat err.txt)"
[ "$(cat shot.png rec.gif)" = "earlier
earlier" ] || fail "full disk: the earlier files were not kept"
[ -z "$(find . -name '*.tmp')" ] || fail "full disk: left $(find . -name '*.tmp')"

# A device is written in place, not replaced.
"$bin" --display=none --keys='1\r' --frames=2 --record=/dev/null --screenshot=/dev/null >/dev/null 2>err.txt
[ $? -eq 0 ] && [ -c /dev/null ] || fail "/dev/null: $(cat err.txt)"

[ $failures -eq 0 ] && echo "failure process tests passed"
exit $failures
