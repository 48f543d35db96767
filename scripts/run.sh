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
#   bash scripts/run.sh --fleet              # two plants mirroring into one PostgreSQL
#
# With --fleet: a private PostgreSQL cluster under ./run-data/fleet gets the central
# database "fleet" and a login for each of two simulated plants (PLANT-A, PLANT-B, their
# passwords in a password file); both plants run headless at the same time, each
# mirroring its batches, and the fleet reports are shown from the central database.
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

if [ "${1:-}" = "--fleet" ]; then
  shift
  cmake --build "$build" --parallel "$(nproc)" --target kelmar-report
  fleet="$run/fleet"
  mkdir -p "$fleet"
  bash scripts/pg-private.sh start "$fleet/pg" >/dev/null
  trap 'bash "$here/scripts/pg-private.sh" stop "$fleet/pg"' EXIT
  # shellcheck disable=SC1091
  . "$fleet/pg/env"
  export PGHOST PGPORT PGUSER
  psql -q -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname = 'fleet'" | grep -q 1 ||
    psql -q -d postgres -c "CREATE DATABASE fleet"
  "$build/src/report-tool/kelmar-report" --fleet --db "host=$PGHOST port=$PGPORT user=postgres dbname=fleet" --migrate
  : >"$fleet/pgpass"
  chmod 600 "$fleet/pgpass"
  for code in PLANT-A PLANT-B; do
    role="plant_$(echo "${code#PLANT-}" | tr 'A-Z' 'a-z')"
    password="$(head -c 12 /dev/urandom | base64 | tr -d '/+=')"
    psql -q -d fleet -c "DO \$\$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '$role') THEN
                            CREATE ROLE $role LOGIN IN ROLE kelmar_mirror; END IF; END \$\$"
    psql -q -d fleet -c "ALTER ROLE $role PASSWORD '$password'"
    echo "127.0.0.1:$PGPORT:fleet:$role:$password" >>"$fleet/pgpass"
    data="$fleet/$code"
    mkdir -p "$fleet/$code-config" "$fleet/$code-state"
    # An empty folder is seeded with the simulated plant by a first start; then the site file.
    if [ ! -f "$data/fleet.conf" ]; then
      XDG_CONFIG_HOME="$fleet/$code-config" XDG_STATE_HOME="$fleet/$code-state" \
        "$build/src/ui/kelmar" --data-dir "$data" --io sim --headless --speed 60 --run-for 0 >/dev/null
      printf 'conninfo = host=127.0.0.1 port=%s dbname=fleet user=%s passfile=%s\ncode = %s\nname = %s\n' \
        "$PGPORT" "$role" "$fleet/pgpass" "$code" "시험 공장 ${code#PLANT-}" >"$data/fleet.conf"
    fi
  done
  echo "=== two plants weighing for ${KELMAR_RUN_FOR:-900} s of plant time, mirroring into fleet"
  pids=()
  for code in PLANT-A PLANT-B; do
    XDG_CONFIG_HOME="$fleet/$code-config" XDG_STATE_HOME="$fleet/$code-state" \
      "$build/src/ui/kelmar" --data-dir "$fleet/$code" --io sim --operator auto --demo --headless \
      --speed "${KELMAR_SPEED:-60}" --run-for "${KELMAR_RUN_FOR:-900}" "$@" >"$fleet/$code.out" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid"; done
  today="$(date +%F)"
  for kind in day-total batches dosing-accuracy; do
    echo
    "$build/src/report-tool/kelmar-report" --fleet --db "host=$PGHOST port=$PGPORT user=postgres dbname=fleet" \
      --date "$today" --kind "$kind"
  done
  echo
  echo "=== mirror status"
  psql -d fleet -c "SELECT plant, name, last_contact, outbox_pending FROM mirror_status ORDER BY plant"
  exit 0
fi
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
