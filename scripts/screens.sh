#!/usr/bin/env bash
# Pictures of every screen and dialog on a 1920 × 1080 and a 1280 × 1024 desktop, as a
# panel PC without a window manager shows them: a virtual X server (Xvfb, no window
# manager) and the widget tests' screen tour, which opens each in turn, checks that
# every text is whole and nothing floats over a dialog, and keeps the desktop as a
# palette PNG in docs/screens/<width>x<height>/<screen>.png. The order strip's picture
# of the README is copied to docs/screens/order-strip.png.
#
#   bash scripts/screens.sh            (after a build in ./build)
#   BUILD_DIR=other bash scripts/screens.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
tests="$build/tests/ui/kelmar_ui_tests"
[ -x "$tests" ] || { echo "screens.sh: $tests not built" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screens.sh: xvfb-run is missing (apt-get install xvfb)" >&2; exit 1; }

out="docs/screens"
mkdir -p "$out"
# One X screen of 1920 × 1080 holds both desktops: the smaller one is its top left corner.
KELMAR_SCREENS_DIR="$out" KELMAR_UI_TESTS=ScreenTourTest QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1920x1080x24" "$tests"
cp "$out/1920x1080/order-strip.png" "$out/order-strip.png"
ls -l "$out"/1920x1080 "$out"/1280x1024
