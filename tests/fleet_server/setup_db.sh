#!/usr/bin/env bash
# A private central database with the demo fleet for the dashboard's tests and demo:
#   setup_db.sh start DIR KELMAR_FLEET   starts a cluster in DIR, makes database
#                                        "kelmar_fleet" with the central schema, the
#                                        dashboard's tables and the demo fleet, gives the
#                                        role kelmar_dashboard a login and a random
#                                        password kept in DIR/pgpass (libpq's password file)
#   setup_db.sh stop DIR                 stops the cluster and removes DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cmd="${1:-}"; dir="${2:-}"
case "$cmd" in
  start)
    fleet="${3:?the kelmar-fleet program}"
    rm -rf "$dir"
    bash "$root/scripts/pg-private.sh" start "$dir" >/dev/null
    # shellcheck disable=SC1091
    . "$dir/env"
    export PGHOST PGPORT PGUSER
    psql -q -d postgres -c "CREATE DATABASE kelmar_fleet" >/dev/null
    "$fleet" migrate --db "host=$PGHOST port=$PGPORT dbname=kelmar_fleet user=postgres" \
      --central-schema "$root/src/fleet/migrations" >/dev/null
    psql -q -v ON_ERROR_STOP=1 -d kelmar_fleet -f "$here/demo_fleet.sql" >/dev/null
    password="$(head -c 18 /dev/urandom | base64 | tr '+/' '-_')"
    psql -q -v ON_ERROR_STOP=1 -d kelmar_fleet \
      -c "ALTER ROLE kelmar_dashboard LOGIN PASSWORD '$password'" >/dev/null
    printf '127.0.0.1:%s:kelmar_fleet:kelmar_dashboard:%s\n' "$PGPORT" "$password" >"$dir/pgpass"
    chmod 600 "$dir/pgpass"
    printf 'host=127.0.0.1 port=%s dbname=kelmar_fleet user=kelmar_dashboard passfile=%s\n' \
      "$PGPORT" "$dir/pgpass" >"$dir/conninfo"
    ;;
  stop)
    if [ -d "$dir" ]; then
      bash "$root/scripts/pg-private.sh" stop "$dir" || true
      rm -rf "$dir"
    fi
    ;;
  *)
    echo "usage: setup_db.sh start DIR KELMAR_FLEET | stop DIR" >&2
    exit 2
    ;;
esac
