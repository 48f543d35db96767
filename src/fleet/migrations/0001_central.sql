-- The central fleet database, first version.
--
-- Every plant mirrors each batch it stores (automatic and hand-entered) into `batches`,
-- one row per (plant, working date, serial) exactly as the plant's own table S keys it,
-- and one row per bin in use into `batch_materials`. A second store of the same key at
-- the plant (the day serial set back) replaces the row here too, as it does there.
-- The views at the end are the figures the fleet reports and the dashboard show, so that
-- any reporting tool reads the same numbers.

CREATE TABLE plants (
    code            text PRIMARY KEY,
    name            text NOT NULL,
    -- made once per plant data folder; another installation claiming the same code is
    -- refused, never allowed to overwrite this plant's rows
    installation    text NOT NULL,
    first_seen      timestamptz NOT NULL DEFAULT now(),
    -- the mirror's last successful round, the newest batch it has mirrored, and the
    -- entries still waiting in the plant's outbox at that round
    last_contact    timestamptz,
    last_stored_at  timestamptz,
    outbox_pending  integer NOT NULL DEFAULT 0
);

CREATE TABLE batches (
    plant           text NOT NULL REFERENCES plants (code),
    work_date       date NOT NULL,              -- WkD
    serial          integer NOT NULL,           -- TN
    stored_at       timestamptz NOT NULL,       -- PrD and PTm, in the plant's time zone
    design_code     integer NOT NULL,           -- SN
    design_name     text NOT NULL,              -- Na
    m3              numeric(8, 2) NOT NULL,     -- M3
    truck           integer NOT NULL,           -- CN
    batch_no        integer NOT NULL,           -- BN
    batch_of        integer,                    -- batches of its order, when known
    hand_entered    boolean NOT NULL,           -- Sp1 = 1
    mixing_s        numeric(7, 1),              -- stored later, when mixing has ended
    row_s           jsonb NOT NULL,             -- the plant's own row as stored: column -> value
    mirrored_at     timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (plant, work_date, serial)
) PARTITION BY RANGE (work_date);

CREATE TABLE batch_materials (
    plant           text NOT NULL,
    work_date       date NOT NULL,
    serial          integer NOT NULL,
    bin             smallint NOT NULL CHECK (bin BETWEEN 1 AND 35),
    material_class  text NOT NULL CHECK (material_class IN ('aggregate', 'cement', 'water', 'admixture')),
    material_kind   text NOT NULL CHECK (material_kind IN ('gravel', 'sand', 'cement', 'water', 'admixture')),
    bin_name        text NOT NULL,
    set_kg          numeric(10, 2) NOT NULL,
    weighed_kg      numeric(10, 2) NOT NULL,
    -- (weighed - set) / set * 100; NULL where nothing was set
    error_pct       numeric(8, 2),
    PRIMARY KEY (plant, work_date, serial, bin),
    FOREIGN KEY (plant, work_date, serial) REFERENCES batches ON DELETE CASCADE
) PARTITION BY RANGE (work_date);

-- Month partitions are added by the mirror before it writes into a new month
-- ("batches_2026_12", "batch_materials_2026_12"); the default partitions catch anything
-- outside them so that no row is ever refused for want of a partition.
CREATE TABLE batches_default PARTITION OF batches DEFAULT;
CREATE TABLE batch_materials_default PARTITION OF batch_materials DEFAULT;

CREATE INDEX batches_by_time ON batches (plant, stored_at);
CREATE INDEX batches_by_date ON batches (work_date, plant);

-- A mix design as it was when a plant changed it (every saved change is a new row).
CREATE TABLE designs (
    plant           text NOT NULL REFERENCES plants (code),
    code            integer NOT NULL,
    changed_at      timestamptz NOT NULL,
    name            text NOT NULL,
    contents        jsonb NOT NULL,
    PRIMARY KEY (plant, code, changed_at)
);

-- Batching tolerances of ASTM C94 for individual batching, in percent of the set mass.
CREATE TABLE c94_tolerance (
    material_class  text PRIMARY KEY,
    tolerance_pct   numeric(5, 2) NOT NULL
);
INSERT INTO c94_tolerance VALUES
    ('cement', 1.0), ('water', 1.0), ('aggregate', 2.0), ('admixture', 3.0);

CREATE VIEW daily_production AS
    SELECT plant, work_date, count(*) AS batches, sum(m3) AS m3,
           max(stored_at) AS last_stored_at
    FROM batches GROUP BY plant, work_date;

CREATE VIEW hourly_production AS
    SELECT plant, work_date, date_trunc('hour', stored_at) AS hour,
           count(*) AS batches, sum(m3) AS m3
    FROM batches GROUP BY plant, work_date, date_trunc('hour', stored_at);

CREATE VIEW material_consumption AS
    SELECT plant, work_date, material_class, material_kind, bin_name,
           sum(set_kg) AS set_kg, sum(weighed_kg) AS weighed_kg
    FROM batch_materials GROUP BY plant, work_date, material_class, material_kind, bin_name;

CREATE VIEW dosing_accuracy AS
    SELECT m.plant, m.work_date, m.material_class, count(*) AS weighings,
           avg(abs(m.error_pct)) AS mean_abs_error_pct,
           max(abs(m.error_pct)) AS worst_error_pct,
           avg(CASE WHEN abs(m.error_pct) <= t.tolerance_pct THEN 1.0 ELSE 0.0 END) AS inside_c94_share
    FROM batch_materials m JOIN c94_tolerance t USING (material_class)
    WHERE m.error_pct IS NOT NULL
    GROUP BY m.plant, m.work_date, m.material_class;

CREATE VIEW mirror_status AS
    SELECT code AS plant, name, last_contact, last_stored_at, outbox_pending,
           extract(epoch FROM now() - last_contact) AS contact_age_s
    FROM plants;

-- Two roles the programs log in as (the site gives them LOGIN and a password):
-- the plants' mirrors write production rows; the dashboard and the fleet reports read.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kelmar_mirror') THEN
        CREATE ROLE kelmar_mirror NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kelmar_reader') THEN
        CREATE ROLE kelmar_reader NOLOGIN;
    END IF;
END $$;
GRANT USAGE ON SCHEMA public TO kelmar_mirror, kelmar_reader;
GRANT SELECT ON ALL TABLES IN SCHEMA public TO kelmar_reader;
GRANT SELECT, INSERT, UPDATE ON plants, batches, batch_materials, designs TO kelmar_mirror;
GRANT DELETE ON batch_materials TO kelmar_mirror;
GRANT SELECT ON c94_tolerance TO kelmar_mirror;
