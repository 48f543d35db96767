-- What the plants' mirrors need besides the first version: month partitions made on
-- demand by a function the mirror role may call (it owns no table), and the version
-- table readable by every role.

-- Makes the month partitions of batches and batch_materials for the month of `day` when
-- they are missing ("batches_2026_12", "batch_materials_2026_12"). False when they could
-- not be made (rows of that month already sit in the default partition, or another plant
-- made them at the same moment): the rows then go to the default partition, which is
-- slower to read but never refuses a row.
CREATE FUNCTION fleet_ensure_month(day date) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    first date := date_trunc('month', day)::date;
    suffix text := to_char(day, 'YYYY_MM');
BEGIN
    IF to_regclass('batches_' || suffix) IS NOT NULL
       AND to_regclass('batch_materials_' || suffix) IS NOT NULL THEN
        RETURN true;
    END IF;
    BEGIN
        EXECUTE format('CREATE TABLE IF NOT EXISTS %I PARTITION OF batches FOR VALUES FROM (%L) TO (%L)',
                       'batches_' || suffix, first, (first + interval '1 month')::date);
        EXECUTE format('CREATE TABLE IF NOT EXISTS %I PARTITION OF batch_materials FOR VALUES FROM (%L) TO (%L)',
                       'batch_materials_' || suffix, first, (first + interval '1 month')::date);
        EXECUTE format('GRANT SELECT ON %I, %I TO kelmar_reader', 'batches_' || suffix, 'batch_materials_' || suffix);
    EXCEPTION WHEN others THEN
        RETURN false;
    END;
    RETURN true;
END $$;
REVOKE ALL ON FUNCTION fleet_ensure_month(date) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION fleet_ensure_month(date) TO kelmar_mirror;

GRANT SELECT ON schema_version TO kelmar_mirror, kelmar_reader;

-- The mirror replaces a batch's material rows as one set; the designs a plant saved are
-- looked up by plant and time.
CREATE INDEX IF NOT EXISTS designs_by_time ON designs (plant, changed_at);
