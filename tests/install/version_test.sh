#!/usr/bin/env bash
# --version: the project's version, and the commit when built from a git
# checkout; a source without git (a tarball) gives the version alone.
#   version_test.sh STARFIELD SOURCE-DIR
set -u
bin=$1 source=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^project(starfield VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
text=$("$bin" --version)
if commit=$(git -C "$source" rev-parse --short=12 HEAD 2>/dev/null) &&
  [ "$(git -C "$source" rev-parse --show-toplevel)" -ef "$source" ]; then
  [[ $text == "starfield $version (commit $commit"* ]] || fail "--version says '$text', the checkout is at $commit"
else
  [ "$text" = "starfield $version" ] || fail "--version says '$text' outside a checkout"
fi

# The script that writes it, on the checkout and on a copy without git
# (inside a repository of its own, which must not be taken for the project's).
written() { cmake -DSOURCE_DIR="$1" -DOUTPUT="$dir/version.cpp" -DVERSION=9.8.7 -P "$source/cmake/version.cmake" &&
  sed -n 's/.*return "\(.*\)";.*/\1/p' "$dir/version.cpp"; }
mkdir -p "$dir/outer/tarball"
git -C "$dir/outer" init -q
[ "$(written "$dir/outer/tarball")" = 9.8.7 ] || fail "without git: '$(written "$dir/outer/tarball")'"
if [ -n "${commit:-}" ]; then
  [[ $(written "$source") == "9.8.7 (commit $commit"* ]] || fail "in the checkout: '$(written "$source")'"
  # A commit made after the build is picked up by the next one.
  git clone -q "$source" "$dir/clone"
  before=$(written "$dir/clone")
  git -C "$dir/clone" -c user.name=t -c user.email=t@t commit -q --allow-empty -m next
  after=$(written "$dir/clone")
  [ "$before" != "$after" ] && [[ $after == *"$(git -C "$dir/clone" rev-parse --short=12 HEAD)"* ]] ||
    fail "a new commit did not change the version: '$before', then '$after'"
  echo change >>"$dir/clone/README.md"
  [[ $(written "$dir/clone") == *", with local changes)" ]] || fail "local changes: '$(written "$dir/clone")'"
fi

exit $((failures > 0))
