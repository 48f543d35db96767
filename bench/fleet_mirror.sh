#!/usr/bin/env bash
# The fleet mirror's catch-up rate and steady-state lag against a private PostgreSQL.
#   bash bench/fleet_mirror.sh [build-dir] [catch-up batches] [lag samples]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
dir="$build/pg-bench"
bash "$here/scripts/pg-private.sh" start "$dir" >/dev/null
trap 'bash "$here/scripts/pg-private.sh" stop "$dir"' EXIT
# shellcheck disable=SC1091
. "$dir/env"
"$build/bench/fleet_mirror" "host=$PGHOST port=$PGPORT user=postgres" "$PGPORT" "${2:-10500}" "${3:-200}"
