#!/usr/bin/env bash
# The company dashboard on the demo fleet: a private PostgreSQL in ./run-data/dashboard-db
# with the central schema and three demo plants, two users, and kelmar-fleet serving on
# http://127.0.0.1:8080 until Ctrl-C (then the database is stopped and removed).
#
#   bash scripts/dashboard-demo.sh [BUILD_DIR]      (default: build)
#
# Users: "boss" (company, every plant) and "p01mgr" (plant manager of P01), both with the
# password "demo-password". To show it on the fleet mirror's own demo instead, point
# --db at that database and add users with `kelmar-fleet user add`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
fleet="$build/src/fleet-server/kelmar-fleet"
if [ ! -x "$fleet" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target kelmar-fleet --parallel 2
fi
db="$root/run-data/dashboard-db"
mkdir -p "$root/run-data"
bash "$root/tests/fleet_server/setup_db.sh" start "$db" "$fleet"
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  bash "$root/tests/fleet_server/setup_db.sh" stop "$db"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# shellcheck disable=SC1091
. "$db/env"
admin="host=$PGHOST port=$PGPORT dbname=kelmar_fleet user=postgres"
echo "demo-password" | "$fleet" user add boss --role company --db "$admin"
echo "demo-password" | "$fleet" user add p01mgr --role plant --plant P01 --db "$admin"
echo "Dashboard: http://127.0.0.1:8080  (boss / demo-password, p01mgr / demo-password); Ctrl-C ends it"
echo "Central database: psql \"$admin\""
"$fleet" serve --db "$(cat "$db/conninfo")" --listen 127.0.0.1:8080 &
server=$!
wait "$server"
