#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests and the fleet demo: its own folder, its own
# Unix socket in that folder and a loopback TCP port, stopped and removed when done.
#
#   pg-private.sh start DIR [PORT]   makes and starts the cluster in DIR (created if missing)
#                                    and writes DIR/env with PGHOST, PGPORT and PGUSER
#   pg-private.sh stop DIR           stops it (the folder stays; remove it yourself)
#
# PostgreSQL refuses to run as root: as root the cluster runs as the "postgres" system
# user (Debian's postgresql package makes it), otherwise as the calling user. The
# superuser is always "postgres" and may log in over the socket without a password;
# every other role, and every TCP login, needs its password (scram-sha-256), so the
# tests can prove what a wrong password does.
set -euo pipefail

pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
  echo "pg-private: PostgreSQL server programs not found (install postgresql)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

cmd="${1:-}"; dir="${2:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: pg-private.sh start DIR [PORT] | stop DIR" >&2
  exit 2
fi

case "$cmd" in
  start)
    port="${3:-$(free_port)}"
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
    if [ ! -f "$dir/data/PG_VERSION" ]; then
      # The superuser gets a random password nobody needs to know (it logs in over the
      # socket without one, below); initdb wants one to switch password logins on.
      as_owner bash -c "head -c 18 /dev/urandom | base64 > '$dir/superuser.pw' && chmod 600 '$dir/superuser.pw'"
      as_owner "$pgbin/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=scram-sha-256 --auth-host=scram-sha-256 --pwfile="$dir/superuser.pw" \
        >"$dir/initdb.log" 2>&1
      # The superuser's socket login needs no password: only the test harness uses it.
      as_owner bash -c "printf 'local all postgres trust\n%s\n' \"\$(cat '$dir/data/pg_hba.conf')\" > '$dir/data/pg_hba.new' && mv '$dir/data/pg_hba.new' '$dir/data/pg_hba.conf'"
    fi
    as_owner "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c fsync=off -c full_page_writes=off" \
      start >/dev/null
    printf 'PGHOST=%s\nPGPORT=%s\nPGUSER=postgres\n' "$dir" "$port" >"$dir/env"
    chmod 644 "$dir/env"
    echo "PGHOST=$dir PGPORT=$port"
    ;;
  stop)
    dir="$(cd "$dir" && pwd)"
    if [ -f "$dir/data/postmaster.pid" ]; then
      as_owner "$pgbin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null
    fi
    ;;
  *)
    echo "usage: pg-private.sh start DIR [PORT] | stop DIR" >&2
    exit 2
    ;;
esac
