#!/usr/bin/env bash
# Checks the layering of src/ by the project includes of every file:
#   core/                                   includes only core/
#   platform/                               includes only core/ and platform/
#   io/ config/ records/ designs/ calibration/  include only core/ and platform/
#   control/ orders/ links/                 never include screens/, app/ or ui/
#   orders/                                 never includes links/
#   sim/                                    never includes links/
#   control/ orders/ links/ io/ screens/    never include platform/clock.h: the plant parts
#                                           read the time the application takes once per tick
#                                           (core/scan_time.h), never a clock of their own
#   fleet-server/                           includes only core/, reports/, ui/ (the PDF) and itself:
#                                           the dashboard never links the plant's parts
#   fleet/                                  includes only core/ and fleet/: the central database's
#                                           side links nothing of the plant
#   mirror/                                 includes only core/ platform/ records/ fleet/ mirror/
#   the database client (<libpq-fe.h>) only in fleet/ and fleet-server/
#   Qt only in ui/ and in the programs' own folders (setup-utility/, report-tool/, fleet-server/)
# Prints every include that breaks a rule and exits 1 when there is one.
# Usage: scripts/check-layers.sh [source folder, default: src next to this script]
set -euo pipefail

src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
if [ ! -d "$src/core" ]; then
    echo "check-layers: no source tree at $src" >&2
    exit 2
fi

# allowed <folder> <space-separated folders it may include>
# forbidden <folder> <space-separated folders it must not include>
declare -A allowed=(
    [core]="core"
    [platform]="core platform"
    [io]="core platform io"
    [config]="core platform config"
    [records]="core platform records"
    [designs]="core platform designs"
    [calibration]="core platform calibration"
    [fleet-server]="core reports ui fleet-server"
    [fleet]="core fleet"
    [mirror]="core platform records fleet mirror"
)
declare -A forbidden=(
    [control]="screens app ui"
    [orders]="screens app ui links"
    [links]="screens app ui"
    [sim]="links"
)

# Includes that still cross a layer and are being moved; each one named, none added.
declare -A pending=(
)

broken=0
report() {
    [ -n "${pending["$1 $2"]+x}" ] && return 0
    echo "$1: includes $2 ($3)"
    broken=1
}

while IFS= read -r file; do
    rel="${file#"$src"/}"
    folder="${rel%%/*}"
    while IFS= read -r line; do
        target="${line#*\"}"
        target="${target%%\"*}"
        [[ "$target" == */* ]] || continue
        to="${target%%/*}"
        if [ -n "${allowed[$folder]+x}" ] && [[ " ${allowed[$folder]} " != *" $to "* ]]; then
            report "$rel" "$target" "$folder/ may include only ${allowed[$folder]// //, }/"
        fi
        if [ -n "${forbidden[$folder]+x}" ] && [[ " ${forbidden[$folder]} " == *" $to "* ]]; then
            report "$rel" "$target" "$folder/ must not include $to/"
        fi
        if [ "$target" = "platform/clock.h" ] && [[ " control orders links io screens " == *" $folder "* ]]; then
            report "$rel" "$target" "plant parts read the tick's time (core/scan_time.h), not a clock"
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    if [ "$folder" != fleet ] && [ "$folder" != fleet-server ] && grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<libpq-fe\.h>' "$file"; then
        report "$rel" "<libpq-fe.h>" "only fleet/ and fleet-server/ talk to the database client"
    fi
    if [[ " ui setup-utility report-tool fleet-server " != *" $folder "* ]]; then
        while IFS= read -r line; do
            report "$rel" "${line#*#include }" "only ui/ and the programs include Qt"
        done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q[A-Za-z]*[/>]' "$file" || true)
    fi
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

exit "$broken"
