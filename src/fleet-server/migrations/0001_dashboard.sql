-- The dashboard's own tables: who may log in, and the sessions of those logged in.
-- Production rows are never written by the dashboard; its login role reads them through
-- kelmar_reader and writes only these tables.

CREATE TABLE dashboard_users (
    name            text PRIMARY KEY CHECK (name ~ '^[A-Za-z0-9._@-]{1,64}$'),
    -- 'company': every plant; 'plant': the one plant named in `plant`
    role            text NOT NULL CHECK (role IN ('company', 'plant')),
    plant           text,
    -- libsodium's crypto_pwhash_str (Argon2id) text, salt and parameters included
    password_hash   text NOT NULL,
    created_at      timestamptz NOT NULL DEFAULT now(),
    CHECK ((role = 'company' AND plant IS NULL) OR (role = 'plant' AND plant IS NOT NULL))
);

-- Only a hash of each session token is kept: a copy of this table logs nobody in.
CREATE TABLE dashboard_sessions (
    token_hash      text PRIMARY KEY,
    user_name       text NOT NULL REFERENCES dashboard_users (name) ON DELETE CASCADE,
    created_at      timestamptz NOT NULL DEFAULT now(),
    expires_at      timestamptz NOT NULL,
    address         text NOT NULL
);
CREATE INDEX dashboard_sessions_by_expiry ON dashboard_sessions (expires_at);

-- The role the dashboard server logs in as (the site gives it LOGIN and a password):
-- it reads the production tables and views as kelmar_reader does and keeps its users
-- and sessions; it may not write anything else.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kelmar_dashboard') THEN
        CREATE ROLE kelmar_dashboard NOLOGIN;
    END IF;
END $$;
GRANT kelmar_reader TO kelmar_dashboard;
GRANT SELECT, INSERT, UPDATE, DELETE ON dashboard_users, dashboard_sessions TO kelmar_dashboard;
GRANT SELECT ON schema_version TO kelmar_dashboard, kelmar_reader;
