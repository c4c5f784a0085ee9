#!/usr/bin/env bash
# Runs a command and passes its output on line by line (standard error
# with standard output); whenever it has said nothing for ten seconds, one
# line says that it is still at work, so that a slow step never looks stuck.
# Exits with the command's status.
#   progress.sh LABEL COMMAND [ARGUMENT...]
set -u
label=$1
shift
status=$(mktemp)
trap 'rm -f "$status"' EXIT
started=$SECONDS
{
  "$@" 2>&1
  echo $? >"$status"
} | {
  quiet=0 pending=
  while :; do
    if IFS= read -r -t 10 line; then
      printf '%s%s\n' "$pending" "$line"
      pending= quiet=0
    elif [ $? -gt 128 ]; then
      # (A line cut short by the pause is kept for when it is complete.)
      pending+=$line
      quiet=$((quiet + 10))
      echo "$label: still at work after $((SECONDS - started)) s ($quiet s since its last line)"
    else
      [ -n "$pending$line" ] && printf '%s%s\n' "$pending" "$line"
      break
    fi
  done
}
exit "$(cat "$status" 2>/dev/null || echo 1)"
