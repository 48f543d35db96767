#!/usr/bin/env bash
# Figures of the kelmar program as a whole, measured on the simulated plant:
#  - the time from launch to the first scan, on a seeded data folder, with the system
#    clock (the first scan is due 30 ms after start-up) and on a virtual clock;
#  - the peak resident memory (VmHWM) after an hour of simulated production (the demo's
#    orders, the simulated operator, the clock at 3600 times real time).
# Run after a build: bash bench/program_figures.sh [build-dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
kelmar="$build/src/ui/kelmar"
[ -x "$kelmar" ] || { echo "no $kelmar; build first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
data="$work/ZiRever"

# A first short run seeds the data folder, so that the runs below start as a site would.
"$kelmar" --data-dir "$data" --headless --run-for 1 --speed 100 >/dev/null

echo "launch to first scan, system clock (5 runs):"
for _ in 1 2 3 4 5; do
  "$kelmar" --data-dir "$data" --headless --run-for 0.1 --stats | grep "launch to first scan"
done
echo "launch to first scan, virtual clock (5 runs):"
for _ in 1 2 3 4 5; do
  "$kelmar" --data-dir "$data" --headless --run-for 0.1 --speed 60 --stats | grep "launch to first scan"
done

echo "one hour of simulated production:"
"$kelmar" --data-dir "$data" --headless --operator auto --demo --speed 3600 --run-for 3600 --stats
for month in "$data"/Year*/MzSvD*.Mdb; do
  sqlite3 "$month" "SELECT COUNT(*) || ' batches stored, ' || printf('%.2f', COALESCE(SUM(M3), 0)) || ' m3' FROM S;"
done
