#!/usr/bin/env bash
# The packages' install, upgrade and removal, on this machine (CI's is disposable and runs
# as root; elsewhere it asks sudo). Called by .ci/run after the test suite, on its build.
#   1. build the packages at the project's version and install them with apt-get;
#   2. the programs answer from /usr/bin; a headless kelmar on the simulated plant stores
#      batches into a data folder;
#   3. the same packages built with a later version install over them: the batches are
#      still there and kelmar-report reads them;
#   4. apt-get purge removes the programs and leaves the data folder;
#   5. lintian reports nothing but the tags packaging/lintian-explained.txt explains.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
build="${KELMAR_BUILD_DIR:-build}"
export KELMAR_BUILD_DIR="$build"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

fail() { echo "package-test: $*" >&2; exit 1; }

base="$(sed -n 's/^project(kelmar VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$base" ] || fail "no project version in CMakeLists.txt"
later="$base.1"
work="$(mktemp -d)"
trap 'rm -rf "$work"; cmake -S . -B "$build" -UKELMAR_VERSION >/dev/null 2>&1 || true' EXIT

echo "=== packages $base"
KELMAR_SKIP_DEPS=1 bash scripts/package.sh
cp "$build"/packages/*.deb "$work/"
debs() { # the packages of a version that were built
  for p in kelmar kelmar-simplant kelmar-fleet; do
    if [ -f "$work/${p}_$1_amd64.deb" ]; then echo "$work/${p}_$1_amd64.deb"; fi
  done
}
fleet=""
if [ -f "$work/kelmar-fleet_${base}_amd64.deb" ]; then fleet=1; fi
mapfile -t first < <(debs "$base")
$SUDO apt-get install -y --no-install-recommends "${first[@]}" >/dev/null

programs=(kelmar varnok kelmar-report kelmar-simplant)
if [ -n "$fleet" ]; then programs+=(kelmar-fleet); fi
for program in "${programs[@]}"; do
  [ "$(command -v $program)" = "/usr/bin/$program" ] || fail "$program is not in /usr/bin"
  [ "$(/usr/bin/$program --version)" = "$program $base" ] || fail "$program --version: $(/usr/bin/$program --version)"
done
/usr/bin/varnok --help | grep -q "usage: varnok" || fail "varnok --help"
/usr/bin/kelmar-report --help | grep -q "kelmar-report\|usage" || fail "kelmar-report --help"
/usr/bin/kelmar-simplant --help | grep -q "Usage: kelmar-simplant" || fail "kelmar-simplant --help"
[ -f /usr/share/applications/kelmar.desktop ] || fail "no menu entry"
if [ -n "$fleet" ]; then
  /usr/bin/kelmar-fleet --help | grep -q "kelmar-fleet serve" || fail "kelmar-fleet --help"
  [ -f /etc/kelmar/kelmar-fleet.conf ] || fail "no /etc/kelmar/kelmar-fleet.conf"
  systemd-analyze verify /lib/systemd/system/kelmar-fleet.service 2>&1 | grep -v "LoadCredential\|kelmar-fleet.pgpass" | grep -i "error\|invalid\|unknown" &&
    fail "the service unit does not verify"
  # A site's own settings survive the upgrade below.
  echo "# the site's own line" | $SUDO tee -a /etc/kelmar/kelmar-fleet.conf >/dev/null
fi

echo "=== a plant's batches, stored by the installed kelmar"
data="$work/plant/ZiRever"
export XDG_CONFIG_HOME="$work/plant/config" XDG_STATE_HOME="$work/plant/state"
/usr/bin/kelmar --headless --data-dir "$data" --io sim --operator auto --demo --speed 600 --run-for 1200 \
  >"$work/run.log" 2>&1 || { tail -20 "$work/run.log"; fail "kelmar run failed"; }
count() { for f in "$data"/Year*/MzSvD*.Mdb; do sqlite3 "$f" "SELECT COUNT(*) FROM S;"; done | awk '{s += $1} END {print s + 0}'; }
before="$(count)"
[ "${before:-0}" -gt 0 ] || fail "no batch stored"
find "$data" -type f -exec sha256sum {} + | sort >"$work/data-before.sum"
echo "$before batches stored"

echo "=== upgrade to $later"
KELMAR_SKIP_DEPS=1 KELMAR_VERSION="$later" bash scripts/package.sh
cp "$build"/packages/*.deb "$work/"
mapfile -t second < <(debs "$later")
$SUDO apt-get install -y --no-install-recommends -o Dpkg::Options::=--force-confold "${second[@]}" >/dev/null
[ "$(/usr/bin/kelmar --version)" = "kelmar $later" ] || fail "upgrade: $(/usr/bin/kelmar --version)"
find "$data" -type f -exec sha256sum {} + | sort >"$work/data-after.sum"
cmp -s "$work/data-before.sum" "$work/data-after.sum" || fail "the upgrade changed the data folder"
[ "$(count)" = "$before" ] || fail "batches lost in the upgrade"
month="$(ls "$data"/Year*/MzSvD*.Mdb | head -1)"
wkd="$(sqlite3 "$month" "SELECT WkD FROM S LIMIT 1;")"
/usr/bin/kelmar-report --data-dir "$data" --date "${wkd:0:4}-${wkd:4:2}-${wkd:6:2}" --kind batches --format csv \
  --out "$work/batches.csv" || fail "kelmar-report could not read the batches"
[ "$(wc -l <"$work/batches.csv")" -gt 1 ] || fail "kelmar-report found no batch"
if [ -n "$fleet" ]; then
  grep -q "the site's own line" /etc/kelmar/kelmar-fleet.conf || fail "the upgrade replaced the site's kelmar-fleet.conf"
fi

echo "=== removal"
purge=(kelmar kelmar-simplant)
if [ -n "$fleet" ]; then purge+=(kelmar-fleet); fi
$SUDO apt-get purge -y "${purge[@]}" >/dev/null
[ ! -e /usr/bin/kelmar ] || fail "kelmar still installed"
[ ! -e /etc/kelmar/kelmar-fleet.conf ] || fail "purge left /etc/kelmar/kelmar-fleet.conf"
find "$data" -type f -exec sha256sum {} + | sort >"$work/data-removed.sum"
cmp -s "$work/data-before.sum" "$work/data-removed.sum" || fail "the removal touched the data folder"

echo "=== lintian"
lintian --tag-display-limit 0 "${first[@]}" \
  >"$work/lintian.txt" 2>&1 || true
unexplained="$(grep -E '^[EW]: ' "$work/lintian.txt" | awk '{print $3}' | sort -u |
  grep -vxF -f <(grep -v '^#' packaging/lintian-explained.txt | awk '{print $1}' | sed '/^$/d') || true)"
cat "$work/lintian.txt"
[ -z "$unexplained" ] || fail "lintian tags not explained in packaging/lintian-explained.txt: $unexplained"
echo "package-test: install, upgrade and removal passed"
