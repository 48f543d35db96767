#!/bin/sh
# The soak (bench/soak.cpp) with its data folder on a small file system of its own, so
# that the full disk it injects is a real one (ENOSPC from the kernel) and touches
# nothing else. Mounting needs root; without it the soak runs on the temporary folder
# and leaves the full disk out (it says so).
#
#   bench/soak.sh [BUILD_DIR] [soak options: --days=30 --seed=N --mean-gap-h=2]
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
soak=${SOAK_PROGRAM:-$build/bench/soak}
[ -x "$soak" ] || { echo "soak.sh: $soak not built (cmake --build $build --target soak)" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/kelmar-soak-disk.XXXXXX")
mounted=0
# 256 MiB holds a month of the seeded plant's production many times over.
if mount -t tmpfs -o size=256m,mode=0700 kelmar-soak "$dir" 2>/dev/null; then
    mounted=1
fi
cleanup() {
    [ "$mounted" = 1 ] && umount "$dir"
    rm -rf "$dir"
}
trap cleanup EXIT INT TERM

status=0
nice -n 10 "$soak" --data-dir="$dir/data" "$@" || status=$?
exit $status
