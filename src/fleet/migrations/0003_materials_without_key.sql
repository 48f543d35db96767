-- The material rows no longer carry a foreign key to their batch. On a partitioned table
-- PostgreSQL checks such a key row by row, which made a catch-up after a week offline ten
-- times slower than the rows themselves; and it guarded nothing: the mirror writes a batch
-- and its material rows in one transaction, and no batch is ever deleted here.
DO $$
DECLARE
    key record;
BEGIN
    FOR key IN
        SELECT conname FROM pg_constraint
        WHERE conrelid = 'batch_materials'::regclass AND contype = 'f'
              AND confrelid = 'batches'::regclass
    LOOP
        EXECUTE format('ALTER TABLE batch_materials DROP CONSTRAINT %I', key.conname);
    END LOOP;
END $$;

-- One day's materials across the fleet (the daily views and reports) without reading the
-- whole month partition.
CREATE INDEX IF NOT EXISTS batch_materials_by_date ON batch_materials (work_date, plant);
