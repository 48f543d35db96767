-- A generated fleet for the dashboard's bench: :plants plants, :days days up to today,
-- :per_day batches a day each (stored 06:00..22:00), ten bins per batch, one weighing in
-- a few hundred outside the ASTM C94 tolerance. Month partitions are made first as the
-- mirror makes them. Run on an empty central schema:
--   psql -v plants=100 -v days=365 -v per_day=250 -f bench/dashboard_generate.sql
\set ON_ERROR_STOP on
SELECT format('CREATE TABLE IF NOT EXISTS %I PARTITION OF batches FOR VALUES FROM (%L) TO (%L);'
              ' CREATE TABLE IF NOT EXISTS %I PARTITION OF batch_materials FOR VALUES FROM (%L) TO (%L);',
              'batches_' || to_char(m, 'YYYY_MM'), m::date, (m + interval '1 month')::date,
              'batch_materials_' || to_char(m, 'YYYY_MM'), m::date, (m + interval '1 month')::date)
FROM generate_series(date_trunc('month', current_date - (:days - 1)), date_trunc('month', current_date), interval '1 month') m
\gexec

INSERT INTO plants (code, name, installation, last_contact, last_stored_at, outbox_pending)
SELECT 'B' || to_char(p, 'FM000'), '벤치 플랜트 ' || p, 'bench-' || p, now() - (p % 7) * interval '20 seconds', now(), p % 3
FROM generate_series(1, :plants) p;

INSERT INTO batches (plant, work_date, serial, stored_at, design_code, design_name, m3, truck, batch_no, batch_of,
                     hand_entered, mixing_s, row_s)
SELECT 'B' || to_char(p, 'FM000'), d::date, n,
       d + time '06:00' + n * (interval '16 hours' / :per_day),
       100 + n % 7, '25-21-' || (120 + 10 * (n % 7)), CASE WHEN n % 5 = 0 THEN 1.5 ELSE 3.0 END,
       100 + n / 2, 1 + n % 2, 2, n % 97 = 0, 40 + n % 20, '{}'::jsonb
FROM generate_series(1, :plants) p,
     generate_series(current_date - (:days - 1), current_date, interval '1 day') d,
     generate_series(1, :per_day) n;

INSERT INTO batch_materials (plant, work_date, serial, bin, material_class, material_kind, bin_name, set_kg,
                             weighed_kg, error_pct)
SELECT b.plant, b.work_date, b.serial, m.bin, m.class, m.kind, m.name, s.set_kg, w.kg,
       round((w.kg - s.set_kg) / s.set_kg * 100, 2)
FROM batches b
CROSS JOIN (VALUES (1, 'aggregate', 'gravel', 'G1', 600.0, 0), (2, 'aggregate', 'gravel', 'G2', 400.0, 0),
                   (6, 'aggregate', 'sand', 'S1', 500.0, 0), (7, 'aggregate', 'sand', 'S2', 300.0, 0),
                   (11, 'cement', 'cement', 'C1', 280.0, 0), (12, 'cement', 'cement', 'C2', 50.0, 0),
                   (16, 'water', 'water', 'W1', 170.0, 0), (21, 'admixture', 'admixture', 'AD1', 3.3, 2),
                   (22, 'admixture', 'admixture', 'AD2', 1.2, 2), (23, 'admixture', 'admixture', 'AD3', 0.8, 2))
     AS m(bin, class, kind, name, per_m3, decimals)
CROSS JOIN LATERAL (SELECT round(m.per_m3 * b.m3, m.decimals) AS set_kg) s
CROSS JOIN LATERAL (SELECT round(s.set_kg * (1 + CASE WHEN (b.serial * 31 + m.bin) % 397 = 0 THEN 0.035
                                              ELSE ((b.serial * 7 + m.bin) % 9 - 4) * 0.001 END), m.decimals) AS kg) w;

ANALYZE;
