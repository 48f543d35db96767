#!/usr/bin/env bash
# Builds kelmar and runs it on the simulated plant.
#
# With a display: the two operator windows (main screen and plant mimic) and the virtual
# keypad open at real speed; the simulated shipping office sends its orders when the link
# asks for them, and you are the operator: click "계량시작" (or the keypad's start key, or
# answer alarms with "ALARM GO"). End the work with "작업종료" and "확인".
#
# Without a display (or with KELMAR_HEADLESS=1): a short demonstration. The office sends a
# few orders, a simulated operator gives the start commands and answers the alarms, and
# the plant weighs, mixes, stores, logs and prints them on a clock running 60 times real
# time, while both windows are drawn offscreen; pictures of them, taken while a batch
# weighs and at the end, are left in ./run-data/snapshots. At the end the printer's output
# and the batches stored in the production database are shown.
#
#   bash scripts/run.sh                      # about 15 minutes of plant time in 15 s
#   KELMAR_RUN_FOR=3600 bash scripts/run.sh  # an hour of plant time
#   bash scripts/run.sh --link off           # further options go to kelmar
#
# The data folder is ./run-data/ZiRever (KELMAR_RUN_DATA moves ./run-data); it is seeded
# with the simulated plant when empty and kept between runs. The run's per-user settings
# and diagnostic log stay under ./run-data too, apart from the user's own.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

bash scripts/install-deps.sh

build="${KELMAR_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target kelmar

run="${KELMAR_RUN_DATA:-$here/run-data}"
data="$run/ZiRever"
mkdir -p "$run/config" "$run/state"
export XDG_CONFIG_HOME="$run/config"
export XDG_STATE_HOME="$run/state"

capture="$data/sim/printer.txt"
printed_before=0
if [ -f "$capture" ]; then printed_before=$(stat -c %s "$capture"); fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${KELMAR_HEADLESS:-}" ]; then
  "$build/src/ui/kelmar" --data-dir "$data" --io sim --demo --stats "$@"
else
  snapshots="$run/snapshots"
  "$build/src/ui/kelmar" --data-dir "$data" --io sim --operator auto --demo \
    --speed "${KELMAR_SPEED:-60}" --run-for "${KELMAR_RUN_FOR:-900}" --snapshot "$snapshots" --stats "$@"
  echo
  echo "=== pictures of the windows (drawn offscreen) in $snapshots"
  ls "$snapshots" 2>/dev/null || true
fi

echo
echo "=== printer output of this run ($capture)"
if [ -f "$capture" ]; then tail -c +"$((printed_before + 1))" "$capture"; fi

echo
echo "=== batches stored in the production databases"
shopt -s nullglob
for month in "$data"/Year*/MzSvD*.Mdb; do
  echo "--- ${month#"$data"/}"
  sqlite3 -header -column "$month" \
    "SELECT WkD AS date, CAST(TN AS INTEGER) AS serial, PTm AS time, CAST(SN AS INTEGER) AS design, Na AS name,
            M3 AS m3, CCt AS batch, CAST(CN AS INTEGER) AS truck
     FROM S ORDER BY WkD, TN;"
  sqlite3 "$month" "SELECT COUNT(*) || ' batches, ' || printf('%.2f', COALESCE(SUM(M3), 0)) || ' m3' FROM S;"
done
