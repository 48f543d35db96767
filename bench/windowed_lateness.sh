#!/usr/bin/env bash
# How late the plant's ticks run with both operator windows open: the program on the
# simulated plant in real time under a virtual X server (Xvfb), the simulated operator
# and the demo orders producing, for S seconds (default 600), then the --stats figures
# (each tick's lateness: p50, p99, maximum, missed deadlines). A figure for the notes,
# not a test: run it on a quiet machine and say what else was running.
# Run after a build: bash bench/windowed_lateness.sh [build-dir] [seconds] [program options...]
# Further options go to the measured run, e.g. --keys K5.6 (the operator switches AUTO ZERO
# on first, so every discharge zeroes its scale and stores the offsets).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
seconds="${2:-600}"
shift $(( $# < 2 ? $# : 2 ))
kelmar="$build/src/ui/kelmar"
[ -x "$kelmar" ] || { echo "no $kelmar; build first" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run missing: bash scripts/install-deps.sh" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
data="$work/ZiRever"

# A first short headless run seeds the data folder, so that the measured run starts as a site would.
"$kelmar" --data-dir "$data" --headless --run-for 1 --speed 100 >/dev/null

unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 2560x1024x24" \
  "$kelmar" --data-dir "$data" --operator auto --demo --stats --run-for "$seconds" "$@"
for month in "$data"/Year*/MzSvD*.Mdb; do
  sqlite3 "$month" "SELECT COUNT(*) || ' batches stored' FROM S;" 2>/dev/null || true
done
