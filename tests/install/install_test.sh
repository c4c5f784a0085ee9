#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR: the installed program draws the
# build's picture, every installed file passes its checker, and the
# uninstall takes every file away again.
#   install_test.sh BUILD-DIR STARFIELD SOURCE-DIR
set -u
build=$1 bin=$2 source=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

root=$dir/root prefix=/opt/starfield-test
export STARFIELD_INSTALL_RECORD=$dir/record.txt
if ! DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$dir/install.log" 2>&1; then
  cat "$dir/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
p=$root$prefix

# The program, run from where it was installed.
cd "$dir"
"$p/bin/starfield" --display=none --keys='1760\r' --frames=50 --screenshot=installed.png >/dev/null 2>err.txt ||
  fail "the installed program: status $?, $(cat err.txt)"
"$bin" --display=none --keys='1760\r' --frames=50 --screenshot=built.png >/dev/null
cmp -s installed.png built.png || fail "the installed program drew another picture than the build's"
[ "$("$p/bin/starfield" --version)" = "$("$bin" --version)" ] || fail "--version differs from the build's"

# The man page: formatted without a warning, with the version filled in.
man_file=$p/share/man/man6/starfield.6.gz
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_file" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man --warnings: $warnings"
version=$("$bin" --version | awk '{print $2}')
gzip -dc "$man_file" | grep -q "^\.TH STARFIELD 6 .*\"starfield $version\"" || fail "the man page does not name version $version"
gzip -dc "$man_file" | grep -q '@[A-Z_]*@' && fail "the man page has an unfilled @...@"

# The desktop entry starts the installed program with the installed icon;
# the entry, the metainfo and the icons are named by the program's reverse
# domain id, the command is starfield.
id=io.github.starfield.starfield
desktop=$p/share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Exec=starfield --display=window' "$desktop" || fail "the desktop entry's Exec: $(grep ^Exec "$desktop")"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ "$icon" = "$id" ] || fail "the desktop entry's icon is '$icon', not $id"
for n in 16 24 32 48 64 128 256; do
  png=$p/share/icons/hicolor/${n}x$n/apps/$icon.png
  # PNG signature, then the IHDR's width and height, 8 bits, RGBA.
  [ "$(od -An -tx1 -N8 "$png" 2>/dev/null | tr -d ' \n')" = 89504e470d0a1a0a ] || { fail "no PNG icon $png"; continue; }
  printf -v size '%08x%08x0806' "$n" "$n"
  [ "$(od -An -tx1 -j16 -N10 "$png" | tr -d ' \n')" = "$size" ] || fail "icon $png is not ${n}x$n RGBA"
done

# The metainfo, clean even of AppStream's pedantic notes.
metainfo=$p/share/metainfo/$id.metainfo.xml
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) &&
  ! grep -qE '^[EWIP]: ' <<<"$out" || fail "appstreamcli validate: $out"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo launchable"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

# The completion completes, from the installed file.
completion=$p/share/bash-completion/completions/starfield
bash -n "$completion" || fail "the completion does not parse"
offered=$(bash -c 'source "$1"; COMP_WORDS=(starfield --disp); COMP_CWORD=1; _starfield; echo "${COMPREPLY[*]}"' _ "$completion")
[ "$offered" = "--display=" ] || fail "completing --disp offered '$offered'"

# The documents: the README as it is, both licences, a changelog of this version.
doc=$p/share/doc/starfield
cmp -s "$doc/README.md" "$source/README.md" || fail "README.md"
for licence in 'License: Expat' 'License: OFL-1.1'; do
  grep -qx "$licence" "$doc/copyright" || fail "copyright has no '$licence'"
done
grep -q 'SIL OPEN FONT LICENSE Version 1.1' "$doc/copyright" || fail "copyright lacks the font licence's text"
gzip -dc "$doc/changelog.gz" | head -1 | grep -q "^starfield ($version)" || fail "the changelog does not start with $version"

# The record names exactly the files that are there, and the folders the
# install created (all of them, the root being new).
diff <(grep -v '/$' "$STARFIELD_INSTALL_RECORD" | sort) <(find "$root" -type f -o -type l | sort) >diff.txt ||
  fail "the install record (<) and the installed files (>) differ: $(cat diff.txt)"
diff <(sed -n 's|/$||p' "$STARFIELD_INSTALL_RECORD" | sort) <(find "$root" -type d | sort) >diff.txt ||
  fail "the recorded folders (<) and the installed ones (>) differ: $(cat diff.txt)"

# The uninstall takes them all away again, the folders it made included; a
# second one has nothing to remove and says so.
uninstall() { cmake -DRECORD="$STARFIELD_INSTALL_RECORD" -P "$source/cmake/uninstall.cmake"; }
uninstall >/dev/null || fail "uninstall failed"
[ -e "$root" ] && fail "the uninstall left: $(find "$root")"
out=$(uninstall 2>&1) || fail "a second uninstall failed: $out"
grep -q 'Nothing to remove' <<<"$out" || fail "a second uninstall said: $out"

# Into a prefix of which part is there: only the folders the install created
# go, and a file of someone else's keeps its folder.
mkdir -p "$root$prefix/share/man/man6" "$root$prefix/share/doc"
touch "$root$prefix/share/doc/other.txt"
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$dir/install.log" 2>&1 || fail "the second install"
DESTDIR=$root cmake --install "$build" --prefix "$prefix" >"$dir/install.log" 2>&1 || fail "installing again"
uninstall >/dev/null || fail "uninstall after installing twice failed"
left=$(cd "$root" && find . | sort | tr '\n' ' ')
expected=". ./opt ./opt/starfield-test ./opt/starfield-test/share ./opt/starfield-test/share/doc ./opt/starfield-test/share/doc/other.txt ./opt/starfield-test/share/man ./opt/starfield-test/share/man/man6 "
[ "$left" = "$expected" ] || fail "after installing twice the uninstall left '$left'"

exit $((failures > 0))
