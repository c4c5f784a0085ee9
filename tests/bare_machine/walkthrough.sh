#!/usr/bin/env bash
# Follows the first commands of the README word for word on a freshly
# bootstrapped minimal Debian: the clone comes from this checkout's last
# commit in place of REPOSITORY, `make run` gets 0 typed at its prompt, and
# the walk ends with the README's `make test`. Prints the time and the
# download of each step. Needs root and debootstrap; skips when Debian's
# archive cannot be reached.
#   walkthrough.sh [FOLDER]   (default: a temporary folder, removed after)
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
mirror=${STARFIELD_MIRROR:-http://deb.debian.org/debian}
suite=${STARFIELD_SUITE:-bookworm}

[ "$(id -u)" -eq 0 ] || { echo "walkthrough: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "walkthrough: apt-get install debootstrap" >&2; exit 1; }
host=$(echo "$mirror" | sed -E 's|^[a-z]+://([^/:]+).*|\1|')
if ! timeout 20 bash -c "exec 3<>/dev/tcp/$host/80" 2>/dev/null; then
  echo "SKIP: $host cannot be reached"
  exit 0
fi

work=${1:-$(mktemp -d)}
root=$work/root
mkdir -p "$work"
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT

step() { # name, then the command; prints seconds and apt's download size
  local name=$1 start end
  shift
  start=$(date +%s)
  "$@" 2>&1 | tee "$work/$name.log" | sed "s/^/[$name] /"
  end=$(date +%s)
  echo "== $name: $((end - start)) s$(grep -h '^Need to get' "$work/$name.log" | sed 's/^/, /' | tr '\n' ' ')"
}

step debootstrap debootstrap --variant=minbase "$suite" "$root" "$mirror"
echo "== the bare root: $(du -sh --exclude=proc "$root" | cut -f1)"
for fs in proc sys dev dev/pts; do
  case $fs in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sys "$root/sys" ;;
    *) mount --bind "/$fs" "$root/$fs" ;;
  esac
  mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --bare "$source" "$root/srv/starfield.git"

# The README's first code block, REPOSITORY replaced by the local clone.
mapfile -t commands < <(awk '/^## Set up, build and run/ { on = 1; next }
  on && /^    / { print substr($0, 5); found = 1; next }
  on && found && !/^    / { exit }' "$source/README.md")
[ ${#commands[@]} -ge 4 ] || { echo "walkthrough: no commands found in the README" >&2; exit 1; }
script=$root/root/walkthrough-commands.sh
{
  echo 'set -e'
  echo 'cd /root'
  for command in "${commands[@]}"; do
    command=${command//REPOSITORY//srv/starfield.git}
    # make run gets 0 at its prompt, so that it ends at once.
    [[ $command == "make run"* ]] && command="printf '0\\r' | $command"
    echo "echo \"\$ $command\""
    echo "start=\$(date +%s)"
    echo "$command"
    echo "echo \"== \$(( \$(date +%s) - start )) s: $command\""
  done
} >"$script"
# At most six processors, so that the walk shares the machine; the README's
# make uses as many jobs as it is given.
cpus=$(($(nproc) < 6 ? $(nproc) : 6))
step readme taskset -c "0-$((cpus - 1))" chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 bash /root/walkthrough-commands.sh </dev/null
echo "== the root after make test: $(du -sh --exclude=proc --exclude=sys --exclude=dev "$root" | cut -f1)"
grep -h -E '^Need to get|^== [0-9]+ s' "$work/readme.log"
if [ -z "${1:-}" ]; then
  cleanup
  mounted=()
  rm -rf "$work"
fi
