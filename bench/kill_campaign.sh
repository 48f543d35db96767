#!/usr/bin/env bash
# The long run of the kill-point test: the kelmar program killed at ROUNDS moments (1000
# by default; every third aimed at a named point between the writes of a batch record),
# restarted on the same folder each time, then every record checked.
# Run after a build: bash bench/kill_campaign.sh [build-dir] [rounds] [seed]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
export KELMAR_KILL_ROUNDS="${2:-1000}" KELMAR_KILL_SEED="${3:-2026}"
start=$(date +%s)
"$build/tests/kelmar_tests" --gtest_filter='KillPoints.*'
echo "wall time: $(( $(date +%s) - start )) s"
