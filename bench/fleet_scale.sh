#!/usr/bin/env bash
# The central database at fleet scale: PLANTS plants x DAYS working days x 250 batches a
# day (ten material rows each) generated with SQL into a private cluster, then the two
# questions a head office asks most, timed: a month's totals of every plant, and one
# plant's month of dosing accuracy, both through the report queries of kelmar-report --fleet.
#
#   bash bench/fleet_scale.sh [build-dir] [plants] [days]     (default 100 plants, 61 days)
#
# A year of 100 plants is 9 million batches and 90 million material rows; every month
# lands in partitions of its own and both questions read one month, so their time depends
# on the size of a month, not on the years kept. The figures go to docs/fleet.md.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
plants="${2:-100}"
days="${3:-61}"
dir="$build/pg-scale"
bash "$here/scripts/pg-private.sh" start "$dir" >/dev/null
trap 'bash "$here/scripts/pg-private.sh" stop "$dir"' EXIT
# shellcheck disable=SC1091
. "$dir/env"
export PGHOST PGPORT PGUSER
psql -q -d postgres -c "DROP DATABASE IF EXISTS fleet_scale" -c "CREATE DATABASE fleet_scale"
"$build/src/report-tool/kelmar-report" --fleet --db "host=$PGHOST port=$PGPORT user=postgres dbname=fleet_scale" --migrate

start=$(date +%s)
psql -q -v ON_ERROR_STOP=1 -d fleet_scale <<SQL
SET synchronous_commit = off;
SET max_parallel_workers_per_gather = 2;
INSERT INTO plants (code, name, installation)
  SELECT 'P' || lpad(p::text, 3, '0'), 'plant ' || p, md5(p::text) FROM generate_series(1, $plants) p;
-- The month partitions first, as the mirror makes them.
SELECT fleet_ensure_month(d::date)
  FROM generate_series(date '2026-12-31' - ($days - 1), date '2026-12-31', interval '1 month') d;
SELECT fleet_ensure_month(date '2026-12-31' - ($days - 1));
SELECT fleet_ensure_month(date '2026-12-01');
INSERT INTO batches (plant, work_date, serial, stored_at, design_code, design_name, m3, truck, batch_no,
                     batch_of, hand_entered, mixing_s, row_s)
  SELECT 'P' || lpad(p::text, 3, '0'), d::date, s,
         d + interval '6 hours' + s * interval '150 seconds', 2500 + (s % 6), '25-24-150',
         CASE WHEN s % 5 = 0 THEN 2.25 ELSE 3.00 END, 1000 + s / 3, s % 3 + 1, 3, s % 97 = 0, 35 + s % 10,
         '{}'::jsonb
  FROM generate_series(1, $plants) p,
       generate_series(date '2026-12-31' - ($days - 1), date '2026-12-31', interval '1 day') d,
       generate_series(1, 250) s;
INSERT INTO batch_materials (plant, work_date, serial, bin, material_class, material_kind, bin_name, set_kg,
                             weighed_kg, error_pct)
  SELECT b.plant, b.work_date, b.serial, m.bin, m.cls, m.kind, m.name, m.set_kg,
         round(m.set_kg * (1 + e.err / 100), 2), round(e.err, 2)
  FROM batches b
  CROSS JOIN (VALUES (1, 'aggregate', 'gravel', 'G1', 1200.0), (2, 'aggregate', 'gravel', 'G2', 400.0),
                     (6, 'aggregate', 'sand', 'S1', 800.0), (7, 'aggregate', 'sand', 'S2', 200.0),
                     (11, 'cement', 'cement', 'C1', 300.0), (12, 'cement', 'cement', 'C2', 50.0),
                     (16, 'water', 'water', 'W1', 170.0), (21, 'admixture', 'admixture', 'AD1', 3.5),
                     (22, 'admixture', 'admixture', 'AD2', 1.2), (23, 'admixture', 'admixture', 'AD3', 0.8))
       AS m (bin, cls, kind, name, set_kg)
  CROSS JOIN LATERAL (SELECT ((random() - 0.5) * 3 + 0 * b.serial)::numeric AS err) e;
ANALYZE;
SQL
echo "generated in $(( $(date +%s) - start )) s:"
psql -d fleet_scale -tAc "SELECT count(*) || ' batches, ' || (SELECT count(*) FROM batch_materials) || ' material rows, '
  || pg_size_pretty(pg_database_size('fleet_scale')) FROM batches"

db="host=$PGHOST port=$PGPORT user=postgres dbname=fleet_scale"
for run in 1 2 3; do
  for q in "month-total" "dosing-accuracy --plant P042"; do
    set -- $q
    t0=$(date +%s%N)
    "$build/src/report-tool/kelmar-report" --fleet --db "$db" --date 2026-12-31 --kind "$@" >/dev/null
    echo "run $run: $q: $(( ($(date +%s%N) - t0) / 1000000 )) ms (program start, connection and query)"
  done
done
t0=$(date +%s%N)
"$build/src/report-tool/kelmar-report" --fleet --db "$db" --date 2026-12-31 --kind dosing-accuracy >/dev/null
echo "dosing accuracy of every plant for the month: $(( ($(date +%s%N) - t0) / 1000000 )) ms"
