#!/usr/bin/env bash
# The same source gives the same bytes: the tree (as it stands, local
# changes included) is cloned into two folders of different names and
# depths and built there one after the other, the second with another umask,
# time zone and locale, each as `make build` and `make package` build it.
# The programs, the window's modules and the Debian packages must be
# identical, and so must the error report's code address and --version.
# SOURCE_DATE_EPOCH is left to the build, which takes the commit's.
#   reproducible_test.sh SOURCE-DIR
set -u
source=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
jobs=${JOBS:-4}

# A clone of the commit with the tree's changes and new files on top.
copy() {
  local to=$1
  git clone -q --no-hardlinks "$source" "$to" || return 1
  git -C "$source" diff HEAD --binary >"$dir/changes.diff"
  if [ -s "$dir/changes.diff" ]; then git -C "$to" apply --whitespace=nowarn "$dir/changes.diff" || return 1; fi
  (cd "$source" && git ls-files -oz --exclude-standard | tar --null -T - -cf -) | tar -C "$to" -xf -
}
build() {
  local tree=$1
  (cd "$tree" && cmake --preset release -DSTARFIELD_TESTS=OFF -DSTARFIELD_BENCH=OFF &&
    cmake --build --preset release -j "$jobs" --target starfield starfield_install_files &&
    cd build/release && cpack -G DEB) >"$tree.log" 2>&1 || { cat "$tree.log"; return 1; }
}

first=$dir/a/starfield
second=$dir/another/folder/deeper/sf
for tree in "$first" "$second"; do
  copy "$tree" || { echo "FAIL: copying the tree to $tree"; exit 1; }
done
env -u SOURCE_DATE_EPOCH bash -c "umask 022; $(declare -f build); build '$first'" || exit 1
env -u SOURCE_DATE_EPOCH TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 \
  bash -c "umask 002; $(declare -f build); build '$second'" || exit 1

for file in starfield starfield-window.so; do
  a=$first/build/release/$file b=$second/build/release/$file
  [ -e "$a" ] || continue
  cmp -s "$a" "$b" || fail "$file differs between the two builds"
  grep -qaF "$first" "$a" || grep -qaF "$source" "$a" && fail "$file names the folder it was built in"
done
debs=("$first"/build/release/package/*.deb)
deb=$(basename "${debs[0]}")
cmp -s "$first/build/release/package/$deb" "$second/build/release/package/$deb" || {
  fail "the packages differ"
  for tree in "$first" "$second"; do
    dpkg-deb -c "$tree/build/release/package/$deb" >"$tree.contents"
    ar tv "$tree/build/release/package/$deb" >>"$tree.contents"
  done
  diff "$first.contents" "$second.contents"
}

report() { "$1/build/release/starfield" --display=none </dev/null; }
[ "$(report "$first")" = "$(report "$second")" ] ||
  fail "the error reports differ: $(report "$first") / $(report "$second")"
[ "$("$first/build/release/starfield" --version)" = "$("$second/build/release/starfield" --version)" ] ||
  fail "--version differs"

exit $((failures > 0))
