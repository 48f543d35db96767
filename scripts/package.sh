#!/usr/bin/env bash
# Builds the Debian packages (kelmar, kelmar-simplant, kelmar-fleet) into build/packages/:
#   bash scripts/package.sh                 # the project's version
#   KELMAR_VERSION=1.0.1 bash scripts/package.sh
# Install them on a plant PC with: sudo apt install ./build/packages/kelmar_*.deb
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

if [ -z "${KELMAR_SKIP_DEPS:-}" ]; then bash scripts/install-deps.sh; fi

build="${KELMAR_BUILD_DIR:-build}"
# Without KELMAR_VERSION the packages carry the project's version, whatever an earlier
# run left in the build's cache.
version_args=(-UKELMAR_VERSION)
if [ -n "${KELMAR_VERSION:-}" ]; then version_args=(-DKELMAR_VERSION="$KELMAR_VERSION"); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${version_args[@]}" >/dev/null
# Only what the packages hold: a new version relinks the programs, not the tests and benches.
targets=(kelmar varnok kelmar-report kelmar-simplant kelmar_package_pages)
# The dashboard server is built (and packaged) where its libraries are installed.
if cmake --build "$build" --target help | grep -q '^kelmar-fleet:'; then targets+=(kelmar-fleet); fi
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
rm -f "$build"/packages/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/packages/*.deb
