#!/usr/bin/env bash
# The real binary with its standard input and output redirected.
set -u
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
crlf() { printf '%s\r\n' "$@"; }
prompt='Number of stars (0 to end, 1760 = max):'

# A rejected line, then a count: one frame, then the key poll reads the end of
# input, which ends the program at once, without the closing line.
printf '99999\n5\n' | "$bin" --display=none >out.txt 2>err.txt
status=$?
[ $status -eq 0 ] || fail "99999 then 5: status $status"
cmp -s out.txt <(crlf "$prompt" '' 'Overflow' 'Redo from start' "$prompt") ||
  fail "99999 then 5: output $(od -c out.txt)"
[ -s err.txt ] && fail "99999 then 5: standard error $(cat err.txt)"

# Lines ended by CR LF read the same; the LF left behind is the key press.
printf '99999\r\n5\r\n' | "$bin" --display=none >out.txt
cmp -s out.txt <(crlf "$prompt" '' 'Overflow' 'Redo from start' "$prompt" 'Tervana starfield by Mossbell!') ||
  fail "CR LF lines: output $(od -c out.txt)"

# The input ends before the line does: error 62, its status, no key wait.
printf '12' | "$bin" --display=none >out.txt
status=$?
[ $status -eq 62 ] || fail "12 without a line end: status $status"
grep -qa 'Hit any key' out.txt && fail "12 without a line end: waited for a key"
hex='[0-9A-F][0-9A-F][0-9A-F][0-9A-F]'
[[ $(cat out.txt; echo .) == "$prompt"$'\r\n''Input past end of file in module KLEMTOR  at address '$hex:$hex$'\r\n.' ]] ||
  fail "12 without a line end: output $(od -c out.txt)"

# Empty input: the same error at the first prompt.
"$bin" --display=none </dev/null >out.txt
[ $? -eq 62 ] || fail "empty input: status"

# NO87= has its value echoed before anything else.
NO87=hello "$bin" --display=none --keys='0\r' >out.txt
cmp -s out.txt <(crlf hello "$prompt") || fail "NO87=hello: output $(od -c out.txt)"
NO87= "$bin" --display=none --keys='0\r' >out.txt
cmp -s out.txt <(crlf "$prompt") || fail "NO87= (empty): output $(od -c out.txt)"

# A break at the prompt from redirected input: the report, status 0.
printf '12\003' | "$bin" --display=none >out.txt
status=$?
[ $status -eq 0 ] || fail "Ctrl+C: status $status"
cmp -s out.txt <(printf '%s*Break*' "$prompt") || fail "Ctrl+C: output $(od -c out.txt)"

[ $failures -eq 0 ] && echo "console process tests passed"
exit $failures
