#!/usr/bin/env bash
# The Debian package: made by CPack, passed by lintian without an error, with
# the libraries the binary needs as its dependencies, and unpacked into a
# temporary root a working program that draws the build's picture.
#   package_test.sh BUILD-DIR STARFIELD MAINTAINER LIBRARY...
# names the Debian packages of the libraries the build links.
set -u
build=$1 bin=$2 maintainer=$3
shift 3
libraries=("$@")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! (cd "$build" && cpack -G DEB -B "$dir/cpack" -D CPACK_OUTPUT_FILE_PREFIX="$dir") >"$dir/cpack.log" 2>&1; then
  cat "$dir/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
version=$("$bin" --version | awk '{print $2}')
deb=$dir/starfield_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb among: $(ls "$dir")"; exit 1; }

# lintian fails on errors; its warnings and notes are shown for the reader.
# None of them may be about hardening: the package is built with Debian's
# flags (fortified calls, stack protection, relro and bind now).
lintian --info --display-info --display-experimental --pedantic "$deb" >"$dir/lintian.txt" 2>&1 ||
  fail "lintian: $(grep -E '^E:' "$dir/lintian.txt")"
grep -E '^[WIPX]:' "$dir/lintian.txt"
# (Clang cannot fortify glibc's printf family, which needs a GCC builtin,
# so a Clang build only shows its tags: the package is GCC's.)
if [ "${STARFIELD_HARDENING_TAGS:-fail}" = fail ]; then
  grep -q 'hardening' "$dir/lintian.txt" && fail "lintian: $(grep hardening "$dir/lintian.txt")"
fi
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
  fail "Maintainer is '$(dpkg-deb -f "$deb" Maintainer)', not the build's '$maintainer'"

depends=$(dpkg-deb -f "$deb" Depends)
for library in "${libraries[@]}"; do
  [[ $depends == *"$library"* ]] || fail "Depends has no $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section $(dpkg-deb -f "$deb" Section)"

dpkg-deb -x "$deb" "$dir/root" || fail "dpkg-deb -x"
cd "$dir"
"$dir/root/usr/games/starfield" --display=none --keys='1760\r' --frames=50 --screenshot=packaged.png >/dev/null 2>err.txt ||
  fail "the packaged program: status $?, $(cat err.txt)"
"$bin" --display=none --keys='1760\r' --frames=50 --screenshot=built.png >/dev/null
cmp -s packaged.png built.png || fail "the packaged program drew another picture than the build's"
id=io.github.starfield.starfield
for file in usr/share/man/man6/starfield.6.gz usr/share/applications/$id.desktop \
  usr/share/metainfo/$id.metainfo.xml usr/share/icons/hicolor/48x48/apps/$id.png \
  usr/share/bash-completion/completions/starfield usr/share/doc/starfield/copyright \
  usr/share/doc/starfield/changelog.gz; do
  [ -f "$dir/root/$file" ] || fail "the package has no /$file"
done

exit $((failures > 0))
