#!/usr/bin/env bash
# The same source gives the same bytes: the program, the window's module and
# the Debian package of the build these tests run in are compared with those
# of a second build from a clone of the tree (as it stands, local changes
# included) in another folder of another name and depth, built as `make
# build` and `make package` build it with another umask, time zone and
# locale. The programs, the modules and the packages must be identical, and
# so must the error report's code address and --version. The second build
# takes the first one's choices that shape the program (build type,
# compiler, flags, screens), so that only the folder and the surroundings
# differ. SOURCE_DATE_EPOCH is left to the build, which takes the commit's.
#   reproducible_test.sh SOURCE-DIR BUILD-DIR
set -u
source=$(realpath "$1")
first=$(realpath "$2")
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
# The first build's settings that decide what the program and its package are made of.
settings=()
for name in CMAKE_BUILD_TYPE CMAKE_CXX_COMPILER CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_RELEASE \
  CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS STARFIELD_WINDOW STARFIELD_TERMINAL \
  STARFIELD_HARDENING STARFIELD_WERROR STARFIELD_MAINTAINER; do
  line=$(grep -m1 "^$name:" "$first/CMakeCache.txt") && settings+=("-D$line")
done

# The first build's package, made beside its folder rather than in it.
if ! (cd "$first" && cpack -G DEB -B "$dir/first-cpack" -D CPACK_OUTPUT_FILE_PREFIX="$dir/first-package") \
  >"$dir/first-cpack.log" 2>&1; then
  cat "$dir/first-cpack.log"
  echo "FAIL: cpack in $first"
  exit 1
fi

second=$dir/another/folder/deeper/sf
copy "$second" || { echo "FAIL: copying the tree to $second"; exit 1; }
# The other umask, time zone and locale than this test's own.
umask=002
[ "$(umask)" = 0002 ] && umask=022
zone=Pacific/Kiritimati
[ "${TZ:-}" = "$zone" ] && zone=America/Adak
locale=C.UTF-8
[ "${LC_ALL:-${LANG:-}}" = "$locale" ] && locale=POSIX
echo "the second build: $second, umask $umask, TZ=$zone, LC_ALL=$locale"
(cd "$second" && umask "$umask" && env -u SOURCE_DATE_EPOCH TZ="$zone" LC_ALL="$locale" bash -c '
  cmake --preset release -DSTARFIELD_TESTS=OFF -DSTARFIELD_BENCH=OFF "$@" &&
  cmake --build --preset release -j '"$jobs"' --target starfield starfield_install_files &&
  cd build/release && cpack -G DEB' _ "${settings[@]}") >"$second.log" 2>&1 ||
  { cat "$second.log"; echo "FAIL: the second build"; exit 1; }
secondbuild=$second/build/release
# A build older than the tree cannot be the same; saying so first saves
# reading the differences below.
[ "$("$first/starfield" --version)" = "$("$secondbuild/starfield" --version)" ] ||
  fail "$first is not built from the tree as it stands: its --version is" \
    "'$("$first/starfield" --version)', the tree's '$("$secondbuild/starfield" --version)'"

for file in starfield starfield-window.so; do
  a=$first/$file b=$secondbuild/$file
  [ -e "$a" ] || continue
  [ -e "$b" ] || { fail "the second build made no $file"; continue; }
  cmp -s "$a" "$b" || fail "$file differs between the two builds"
  grep -qaF "$source" "$a" && fail "$file names the folder it was built in"
  grep -qaF "$second" "$b" && fail "$file of the second build names the folder it was built in"
done
debs=("$dir"/first-package/*.deb)
deb=$(basename "${debs[0]}")
cmp -s "$dir/first-package/$deb" "$secondbuild/package/$deb" || {
  fail "the packages differ"
  for package in "$dir/first-package/$deb" "$secondbuild/package/$deb"; do
    { dpkg-deb -c "$package" && ar tv "$package"; } >"$package.contents" 2>&1
  done
  diff "$dir/first-package/$deb.contents" "$secondbuild/package/$deb.contents"
}

report() { "$1/starfield" --display=none </dev/null; }
[ "$(report "$first")" = "$(report "$secondbuild")" ] ||
  fail "the error reports differ: $(report "$first") / $(report "$secondbuild")"

exit $((failures > 0))
