#!/usr/bin/env bash
# Sets the mode of every member of an ar archive (a .deb) to 100644 in place.
# Each member has a 60-byte header: name, date, owner, group, the mode in
# octal at byte 40 (8 bytes), the size in decimal at byte 48 (10 bytes);
# the data follows, padded to an even length.
#   ar_member_modes.sh ARCHIVE
set -euo pipefail
archive=$1
[ "$(head -c 8 "$archive")" = '!<arch>' ] || { echo "starfield: $archive is not an ar archive" >&2; exit 1; }
size=$(stat -c %s "$archive")
position=8
while ((position < size)); do
  length=$(dd if="$archive" bs=1 skip=$((position + 48)) count=10 status=none | tr -d ' ')
  [[ $length =~ ^[0-9]+$ ]] || { echo "starfield: a bad member header in $archive" >&2; exit 1; }
  printf '%-8s' 100644 | dd of="$archive" bs=1 seek=$((position + 40)) conv=notrunc status=none
  position=$((position + 60 + length + length % 2))
done
