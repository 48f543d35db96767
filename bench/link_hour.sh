#!/usr/bin/env bash
# The remote I/O link at real speed on the loopback: kelmar against kelmar-simplant for
# SECONDS of production (the demonstration's orders, over and over), then the count of
# lost links and missed exchanges in the maintainer's log; then a server that really
# dies (SIGKILL) and the time until kelmar logs the link as lost.
# Run after a build: bash bench/link_hour.sh [build-dir] [seconds]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
seconds="${2:-3600}"
kelmar="$build/src/ui/kelmar"
simplant="$build/src/modbus/kelmar-simplant"
map="$here/docs/io-map-simulated.ini"
[ -x "$kelmar" ] && [ -x "$simplant" ] || { echo "build first ($kelmar, $simplant)" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/kelmar-link.XXXXXX")"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

# Starts the simulated plant on a free port; sets $port and $splant.
start_plant() {
    local out="$work/simplant-$1.out"
    "$simplant" --io-map "$map" --listen 127.0.0.1:0 --watchdog 1 --operator auto >"$out" 2>&1 &
    splant=$!
    pids+=("$splant")
    port=""
    for _ in $(seq 100); do
        port="$(grep -oE '127\.0\.0\.1:[0-9]+' "$out" | head -1 | cut -d: -f2 || true)"
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || { echo "kelmar-simplant did not start:" >&2; cat "$out" >&2; exit 1; }
}

echo "=== $seconds s of production at real speed (data in $work/hour)"
start_plant hour
mkdir -p "$work/hour"
export XDG_STATE_HOME="$work/hour"
/usr/bin/time -f "kelmar: %U s user, %S s system, %M KiB peak" \
    "$kelmar" --headless --io "modbus://127.0.0.1:$port" --io-map "$map" --demo \
    --run-for "$seconds" --data-dir "$work/hour" >"$work/hour.out" 2>&1 || true
tail -1 "$work/hour.out"
log="$work/hour/kelmar/kelmar-diag.log"
lost=$(grep -c " lost: " "$log" 2>/dev/null || true)
missed=$(grep -c " missed: " "$log" 2>/dev/null || true)

echo "link lost: ${lost:-0} times in $seconds s; exchanges missed (logged, first 20): ${missed:-0}"
grep -E " (lost|missed|back)" "$log" 2>/dev/null | head -25 || true
kill "$splant" 2>/dev/null || true

echo "=== a server that dies: time from SIGKILL to the lost link (5 tries)"
for i in 1 2 3 4 5; do
    start_plant "kill$i"
    d="$work/kill$i"; mkdir -p "$d"
    export XDG_STATE_HOME="$d"
    "$kelmar" --headless --io "modbus://127.0.0.1:$port" --io-map "$map" --demo \
        --run-for 40 --data-dir "$d" >"$d.out" 2>&1 &
    k=$!; pids+=("$k")
    sleep $((10 + i))
    killed=$(date +%s.%N)
    kill -9 "$splant"
    for _ in $(seq 200); do grep -q " lost: " "$d/kelmar/kelmar-diag.log" 2>/dev/null && break; sleep 0.01; done
    line="$(grep -m1 " lost: " "$d/kelmar/kelmar-diag.log" || true)"
    stamp="$(echo "$line" | grep -oE '[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}' | head -1 || true)"
    if [ -n "$stamp" ]; then
        alarm=$(date -d "$(date +%F) $stamp" +%s.%N)
        echo "try $i: lost after $(echo "($alarm - $killed) * 1000" | bc -l | xargs printf '%.0f') ms: $line"
    else
        echo "try $i: no lost link logged within 2 s"
    fi
    kill "$k" 2>/dev/null || true; wait "$k" 2>/dev/null || true
done
