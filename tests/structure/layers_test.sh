#!/usr/bin/env bash
# The layers' include rules, read from the sources: each layer includes only
# the ones below it, the screens' folders never include one another, and the
# run-time's folders include one another without a circle (a file at the
# run-time's root, such as errors.hpp, counts as a folder of its own).
# Then each rule is broken once in a copy of the tree, to show it is caught.
# Usage: layers_test.sh SOURCE_ROOT
set -euo pipefail
root=$1

# The includes of the project's own headers, as "FILE HEADER" lines.
includes() {
  (cd "$1" && grep -rHoE '^#include "[^"]+"' --include='*.hpp' --include='*.cpp' \
    pc runtime app host launcher 2>/dev/null | sed -E 's/:#include "(.*)"/ \1/')
}

# Prints one line for each broken rule.
check() {
  local src=$1
  includes "$src" | awk '
    function layer(path) { split(path, p, "/"); return p[1] }
    function screen(path) {
      split(path, p, "/")
      if (p[1] == "host" && (p[2] == "window" || p[2] == "terminal" || p[2] == "web")) return p[2]
      return ""
    }
    {
      from = layer($1); to = layer($2)
      if (to != "pc" && to != "runtime" && to != "app" && to != "host" && to != "launcher") next
      allowed["pc"] = " pc "
      allowed["runtime"] = " pc runtime "
      allowed["app"] = " pc runtime app "
      allowed["host"] = " pc host "
      allowed["launcher"] = " pc runtime app host launcher "
      if (index(allowed[from], " " to " ") == 0) print $1 " includes " $2 " (" from " must not include " to ")"
      a = screen($1); b = screen($2)
      if (a != "" && b != "" && a != b) print $1 " includes " $2 " (a screen includes another screen)"
    }'
  # The run-time folder graph; tsort names a circle.
  local edges
  edges=$(includes "$src" | awk '
    function node(path,   p, n) {
      n = split(path, p, "/")
      if (n == 2) { sub(/\.[ch]pp$/, "", p[2]); return "runtime/" p[2] }
      return p[1] "/" p[2]
    }
    $1 ~ /^runtime\// && $2 ~ /^runtime\// { a = node($1); b = node($2); if (a != b) print a, b }' | sort -u)
  if [ -n "$edges" ] && ! tsort <<<"$edges" >/dev/null 2>&1; then
    echo "a circle between the run-time's folders: $(tsort <<<"$edges" 2>&1 >/dev/null | tr '\n' ' ')"
  fi
  return 0
}

status=0
broken=$(check "$root/src")
if [ -n "$broken" ]; then
  printf 'layer rules broken:\n%s\n' "$broken" >&2
  status=1
fi

# Each rule, broken on purpose in a copy, must be caught.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inject() {  # FILE LINE: a copy of the tree with LINE added to FILE, checked
  rm -rf "$work/src"
  cp -r "$root/src" "$work/src"
  printf '%s\n' "$2" >>"$work/src/$1"
  [ -n "$(check "$work/src")" ]
}
for case in \
  'host/frame_loop.cpp|#include "launcher/options.hpp"' \
  'host/frame_loop.cpp|#include "runtime/runtime.hpp"' \
  'host/screen.hpp|#include "app/starfield.hpp"' \
  'host/terminal/cell_grid.hpp|#include "host/window/layout.hpp"' \
  'host/web/web_host.cpp|#include "host/terminal/cell_grid.hpp"' \
  'pc/vga.hpp|#include "host/result.hpp"' \
  'runtime/errors.hpp|#include "runtime/console/console.hpp"'; do
  if ! inject "${case%%|*}" "${case#*|}"; then
    echo "not caught: ${case#*|} in ${case%%|*}" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "layers: every include goes down, no screen includes another, no circle in the run-time"
exit "$status"
