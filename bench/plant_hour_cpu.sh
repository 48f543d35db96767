#!/usr/bin/env bash
# CPU time of one plant-hour of the seeded demonstration on a virtual clock faster than the
# machine can keep (the plant code runs tick after tick), user + system, per run and the
# median. With a second build folder the two programs run in turns, side by side, so that
# what the machine does meanwhile falls on both alike.
# Run after a build: bash bench/plant_hour_cpu.sh [build-dir] [other-build-dir] [rounds]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
other="${2:-}"
rounds="${3:-5}"
programs=("$build/src/ui/kelmar")
[ -n "$other" ] && programs+=("$other/src/ui/kelmar")
for p in "${programs[@]}"; do [ -x "$p" ] || { echo "no $p; build first" >&2; exit 1; }; done

work="$(mktemp -d "/dev/shm/kelmar-cpu.XXXXXX" 2>/dev/null || mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"

declare -A runs
for _ in $(seq "$rounds"); do
  for p in "${programs[@]}"; do
    rm -rf "$work/data"
    /usr/bin/time -o "$work/time" -f "%U %S" "$p" --headless --io sim --operator auto --demo --speed 100000 \
        --run-for 3600 --data-dir "$work/data" >/dev/null 2>&1
    t=$(tail -1 "$work/time")
    cpu=$(echo "$t" | awk '{printf "%.2f", $1 + $2}')
    echo "$p: $cpu s ($t user system)"
    runs[$p]="${runs[$p]:-} $cpu"
  done
done
for p in "${programs[@]}"; do
  median=$(echo ${runs[$p]} | tr ' ' '\n' | sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}')
  echo "median of $rounds: $median s CPU per plant-hour  ($p)"
done
