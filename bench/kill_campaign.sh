#!/usr/bin/env bash
# The long run of the kill-point test: the kelmar program killed at ROUNDS moments (1000
# by default; every third aimed at a named point between the writes of a batch record),
# restarted on the same folder each time, then every record checked.
# Run after a build: bash bench/kill_campaign.sh [build-dir] [rounds] [seed]; FLEET=1 runs the
# fleet mirror's campaign after it with as many rounds.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
export KELMAR_KILL_ROUNDS="${2:-1000}" KELMAR_KILL_SEED="${3:-2026}"
start=$(date +%s)
"$build/tests/kelmar_tests" --gtest_filter='KillPoints.*'
echo "wall time: $(( $(date +%s) - start )) s"

# The same with the fleet mirror on (FLEET=1): the program killed while it mirrors to a
# private PostgreSQL, then the central rows compared with the plant's, row for row.
if [ "${FLEET:-0}" = 1 ]; then
  export KELMAR_FLEET_KILL_ROUNDS="$KELMAR_KILL_ROUNDS"
  bash "$here/scripts/pg-private.sh" start "$build/pg-cluster" >/dev/null
  start=$(date +%s)
  "$build/tests/fleet/kelmar_fleet_tests" --gtest_filter='FleetProgram.Killed*'
  echo "fleet wall time: $(( $(date +%s) - start )) s"
  bash "$here/scripts/pg-private.sh" stop "$build/pg-cluster"
fi
