#!/usr/bin/env bash
# Two properties of the run-time that keep two programs in one process apart
# and its modules in one order: no mutable data at file or class scope in the
# run-time and the logic (every piece of a run's state lives in its Runtime
# object), and no include cycle between the run-time's modules (a module is
# a header with the source beside it).
# Usage: runtime_shape_test.sh LIBRARY.a SOURCE_ROOT
set -euo pipefail
library=$1
root=$2
status=0

# Writable data (.data, .bss) of the objects built from src/runtime and
# src/app, function-local statics included; only what the compiler adds
# beside them is left out: the guards of statics, and in Clang's sanitizer
# build the checks' own records (.constant.N, __unnamed_N, the type
# information of function types), which no source declares.
found=$(nm -C -A "$library" | awk '
  { split($1, where, ":"); member = where[2] }
  $2 ~ /^[bBdD]$/ { name = $0; sub(/^[^ ]+ [^ ]+ /, "", name); print member ": " name }' |
  grep -v -E ': (guard variable for |\.constant(\.[0-9]+)?$|__unnamed_[0-9]+$|typeinfo for [^ ].*\()' || true)
# Only members compiled from the run-time and the logic count here.
runtime_members=$(cd "$root/src" && find runtime app -name '*.cpp' -printf '%f.o\n' | sort -u)
bad=""
while IFS= read -r line; do
  [ -n "$line" ] || continue
  member=${line%%:*}
  if grep -qx "$member" <<<"$runtime_members"; then bad+="$line"$'\n'; fi
done <<<"$found"
if [ -n "$bad" ]; then
  printf 'mutable data outside the Runtime object:\n%s' "$bad" >&2
  status=1
fi

# The module graph: an edge from each module to every run-time header it
# includes, whether from its header or its source; tsort reports a loop.
edges=$(cd "$root/src" && for f in $(find runtime -name '*.hpp' -o -name '*.cpp'); do
  module=${f%.*}
  grep -oE '^#include "runtime/[^"]+\.hpp"' "$f" | sed -E 's/#include "(.*)\.hpp"/\1/' |
    while read -r dep; do [ "$dep" = "$module" ] || echo "$module $dep"; done
done)
if ! tsort <<<"$edges" >/dev/null 2>"${TMPDIR:-/tmp}/runtime_shape.$$"; then
  echo "include cycle between the run-time's modules:" >&2
  cat "${TMPDIR:-/tmp}/runtime_shape.$$" >&2
  status=1
fi
rm -f "${TMPDIR:-/tmp}/runtime_shape.$$"
[ "$status" -eq 0 ] && echo "runtime shape: no mutable data outside the Runtime object, no include cycle"
exit "$status"
