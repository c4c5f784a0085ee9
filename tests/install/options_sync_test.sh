#!/usr/bin/env bash
# The man page and the bash completion know the options --help lists, with
# the same words for their values; an option added to one and not the others
# fails here.
#   options_sync_test.sh STARFIELD MAN-PAGE COMPLETION
set -u
bin=$1 manpage=$2 completion=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# "--name" or "--name=VALUE" of every option line, lower-cased (the help's
# FILE.png is the man page's italic file.png).
help_options() { "$bin" --help | grep -oE '^  --[a-z0-9-]+(=[^ ]+)?' | sed 's/^ *//' | tr 'A-Z' 'a-z' | sort; }
# The same from the tagged paragraphs of the OPTIONS section, without fonts.
man_options() {
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$manpage" | grep -A1 '^\.TP' | grep -E '^\.BR? \\-\\-' |
    sed -E 's/^\.BR? //; s/\\f[BIR]//g; s/\\-/-/g; s/ //g' | tr 'A-Z' 'a-z' | sort
}
diff <(help_options) <(man_options) >diff.txt 2>&1 ||
  fail "--help (<) and the man page (>) list other options: $(cat diff.txt)"
rm -f diff.txt
[ "$(help_options | wc -l)" -ge 10 ] || fail "--help lists only $(help_options | wc -l) options"

# What the completion offers, asked the way bash asks it.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _starfield
           printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@" | sort
}
diff <(help_options | sed -E 's/=.*/=/') <(complete_words starfield "") >diff.txt 2>&1 ||
  fail "--help (<) and the completion (>) offer other options: $(cat diff.txt)"
rm -f diff.txt
# The literal words among an option's values (not the placeholders such as
# N or TEXT, which --help writes in capitals) are the completion's choices.
while read -r option; do
  name=${option%%=*}
  words=$("$bin" --help | grep -oE "^  $name=[^ ]+" | sed 's/^[^=]*=//' | tr '|' '\n' |
    grep -v '[A-Z]' | sort)
  [ -n "$words" ] || continue
  [ "$(complete_words starfield "$name" = "")" = "$words" ] ||
    fail "the completion of $name= offers $(complete_words starfield "$name" = "" | tr '\n' ' '), not $(echo $words)"
  [ "$(complete_words starfield "$name" "")" = "$words" ] ||
    fail "the completion of '$name ' offers $(complete_words starfield "$name" "" | tr '\n' ' ')"
done < <(help_options | grep =)

exit $((failures > 0))
