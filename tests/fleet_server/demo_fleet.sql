-- A small demo fleet in the central database, as the plants' mirrors would have stored it:
-- three plants (one current, one whose mirror lags with entries waiting, one that has
-- never been heard from), the last three days of batches with their materials, a batch
-- typed in by hand, and two weighings outside the ASTM C94 tolerance (P01's cement
-- today, P02's water yesterday). Dates are relative to the day it is loaded.
INSERT INTO plants (code, name, installation, last_contact, last_stored_at, outbox_pending) VALUES
    ('P01', '본점 플랜트', 'demo-p01', now() - interval '5 seconds', NULL, 0),
    ('P02', '수원 플랜트', 'demo-p02', now() - interval '25 minutes', NULL, 3),
    ('P03', '인천 플랜트', 'demo-p03', NULL, NULL, 0);

INSERT INTO designs (plant, code, changed_at, name, contents) VALUES
    ('P01', 101, now() - interval '30 days', '25-21-150', '{"G1": 1000, "S1": 800, "C1": 330, "W1": 170, "AD1": 3.3}'),
    ('P01', 102, now() - interval '30 days', '25-24-120', '{"G1": 980, "S1": 820, "C1": 360, "W1": 172, "AD1": 3.6}'),
    ('P02', 201, now() - interval '30 days', '25-18-150', '{"G1": 1010, "S1": 790, "C1": 300, "W1": 168, "AD1": 3.0}');

-- P01: 12 batches a day, P02: 8; stored from 07:20 every 20 minutes.
INSERT INTO batches (plant, work_date, serial, stored_at, design_code, design_name, m3, truck, batch_no,
                     batch_of, hand_entered, mixing_s, row_s)
SELECT p.code, current_date - k, n,
       (current_date - k) + time '07:00' + n * interval '20 minutes',
       CASE WHEN p.code = 'P02' THEN 201 WHEN n % 3 = 0 THEN 102 ELSE 101 END,
       CASE WHEN p.code = 'P02' THEN '25-18-150' WHEN n % 3 = 0 THEN '25-24-120' ELSE '25-21-150' END,
       CASE WHEN n % 4 = 0 THEN 1.5 ELSE 3.0 END,
       100 + (n + 1) / 2, 1 + (n + 1) % 2, 2,
       p.code = 'P02' AND n = 5, 45.0,
       jsonb_build_object('TN', n, 'WkD', to_char(current_date - k, 'YYYYMMDD'))
FROM (VALUES ('P01', 12), ('P02', 8)) AS p(code, per_day),
     generate_series(0, 2) AS k,
     LATERAL generate_series(1, p.per_day) AS n;

-- One row per bin: set per m³ times the batch's m³, weighed within a few tenths of a
-- percent, whole kilograms but for the admixture (two decimals), as the scales store them.
INSERT INTO batch_materials (plant, work_date, serial, bin, material_class, material_kind, bin_name, set_kg, weighed_kg, error_pct)
SELECT b.plant, b.work_date, b.serial, m.bin, m.class, m.kind, m.name,
       round(m.per_m3 * b.m3, m.decimals),
       w.weighed,
       round((w.weighed - round(m.per_m3 * b.m3, m.decimals)) / round(m.per_m3 * b.m3, m.decimals) * 100, 2)
FROM batches b
CROSS JOIN (VALUES (1, 'aggregate', 'gravel', 'G1', 1000.0, 0), (6, 'aggregate', 'sand', 'S1', 800.0, 0),
                   (11, 'cement', 'cement', 'C1', 330.0, 0), (16, 'water', 'water', 'W1', 170.0, 0),
                   (21, 'admixture', 'admixture', 'AD1', 3.3, 2)) AS m(bin, class, kind, name, per_m3, decimals)
CROSS JOIN LATERAL (
    SELECT round(round(m.per_m3 * b.m3, m.decimals) * (1 + CASE
        WHEN b.hand_entered THEN 0
        WHEN b.plant = 'P01' AND b.work_date = current_date AND b.serial = 3 AND m.bin = 11 THEN 0.025
        WHEN b.plant = 'P02' AND b.work_date = current_date - 1 AND b.serial = 4 AND m.bin = 16 THEN -0.015
        ELSE ((b.serial * 7 + m.bin) % 5 - 2) * 0.002 END), m.decimals) AS weighed
) AS w;

UPDATE plants p SET last_stored_at = (SELECT max(stored_at) FROM batches b WHERE b.plant = p.code);
