#!/usr/bin/env bash
# Runs fuzz targets for a number of executions each, on a copy of their seed corpus in
# memory-backed storage (the kept corpus in fuzz/corpus is not touched), and prints the
# executions, the rate and the outcome of each. Build first:
#   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DKELMAR_BUILD_FUZZ=ON -DKELMAR_BUILD_UI=OFF -DKELMAR_BUILD_BENCH=OFF
#   ninja -C build-fuzz shipping_frame_fuzz ammeter_frame_fuzz journal_fuzz log_line_fuzz io_map_fuzz settings_file_fuzz
# Usage: bash fuzz/run.sh [build-dir] [runs] [target ...]   (default: 10000000 runs, every target)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$here/build-fuzz}" && pwd)"
runs="${2:-10000000}"
shift 2 || shift $#
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(shipping_frame ammeter_frame journal log_line io_map settings_file)
declare -A corpus=([shipping_frame]=shipping [ammeter_frame]=ammeter [journal]=journal [log_line]=log_line
                   [io_map]=io_map [settings_file]=settings)
# ASan keeps its full checking; it only stops filling fresh allocations with a pattern and
# keeps a smaller quarantine of freed blocks (16 MB still outlives any one input by far),
# which halves the page faults of targets that allocate per input.
export ASAN_OPTIONS="${ASAN_OPTIONS:-max_malloc_fill_size=0:quarantine_size_mb=16}"
scratch="$(mktemp -d /dev/shm/kelmar-fuzz-run.XXXXXX 2>/dev/null || mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
for t in "${targets[@]}"; do
    bin="$build/fuzz/${t}_fuzz"
    [ -x "$bin" ] || { echo "$t: not built ($bin)" >&2; status=1; continue; }
    work="$scratch/$t"
    mkdir -p "$work/corpus" "$work/found"
    cp "$here/fuzz/corpus/${corpus[$t]}"/* "$work/corpus/" 2>/dev/null || true
    start=$(date +%s)
    if (cd "$work/found" && "$bin" -runs="$runs" -print_final_stats=1 -rss_limit_mb=2048 "$work/corpus" >"$work/log" 2>&1); then
        outcome="clean"
    else
        outcome="FAILED (see below)"; status=1
    fi
    end=$(date +%s)
    execs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$work/log" | awk '{print $2}' | tail -1 || true)
    cov=$(grep -E '^#[0-9]+.*DONE' "$work/log" | grep -oE 'cov: [0-9]+ ft: [0-9]+' | tail -1 || true)
    echo "$t: ${execs:-?} executions in $((end - start)) s ($(( ${execs:-0} / (end - start + 1) ))/s), $cov, $outcome"
    [ "$outcome" = clean ] || { tail -40 "$work/log"; ls "$work/found"; cp -r "$work/found" "$here/fuzz-found-$t" 2>/dev/null || true; }
done
exit $status
