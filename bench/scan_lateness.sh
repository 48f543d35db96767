#!/usr/bin/env bash
# Scan lateness while batches are stored, on the normal disk and with every fsync slowed
# to 50 ms by a preloaded shim (the flash or disk of a plant PC).
# Run after a build: bash bench/scan_lateness.sh [build-dir] [seconds]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
export KELMAR_BENCH_SECONDS="${2:-60}"
bench="$build/bench/scan_lateness_bench"
shim="$build/bench/libslow_fsync.so"
[ -x "$bench" ] && [ -f "$shim" ] || { echo "build first ($bench, $shim)" >&2; exit 1; }
echo "normal disk:"
"$bench"
echo "fsync slowed to ${KELMAR_FSYNC_MS:-50} ms:"
LD_PRELOAD="$shim" "$bench"
