#!/usr/bin/env bash
# Installs the Debian packages that are missing for building and running
# (`setup-deps.sh run`) or for that and the tests too (`setup-deps.sh test`).
# Nothing but Debian packages is ever fetched, and nothing they merely
# recommend.
set -euo pipefail

what=${1:-test}
case $what in
  run | test) ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac

here=$(cd "$(dirname "$0")" && pwd)
# The first word of every line that is not a comment, up to the [test] line
# for a run.
mapfile -t wanted < <(awk -v what="$what" '
  /^[[:space:]]*#/ { next }
  $1 == "[test]" { if (what == "run") exit; next }
  NF { print $1 }' "$here/debian-packages.txt")

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

install=(apt-get install -y --no-install-recommends "${missing[@]}")
echo "Installing the missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
  sudo=(sudo)
else
  echo "They cannot be installed without root. As root, run:" >&2
  if command -v sudo >/dev/null 2>&1; then
    echo "  sudo apt-get update && sudo ${install[*]}" >&2
  else
    echo "  apt-get update && ${install[*]}" >&2
  fi
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" "${install[@]}"
