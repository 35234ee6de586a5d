-- Accounts of Tovrik servers sharing one database, read by the pg_accounts
-- client-check plugin (docs/cluster.md).
--
-- Schema version 1. Every file of this directory is one version, applied in
-- name order by apply-schema.sh; a version recorded in tovrik_schema_version
-- is skipped, so applying all files again, from any number of nodes at
-- once, changes nothing.
DO $$
BEGIN
  -- Nodes applying the schema at the same time take turns.
  PERFORM pg_advisory_xact_lock(hashtext('tovrik_schema_version'));
  CREATE TABLE IF NOT EXISTS tovrik_schema_version (
    version integer PRIMARY KEY,
    applied_at timestamptz NOT NULL DEFAULT now()
  );
  IF EXISTS (SELECT 1 FROM tovrik_schema_version WHERE version = 1) THEN
    RETURN;
  END IF;

  CREATE TABLE tovrik_accounts (
    -- The user name in lower case; names compare without regard to case.
    name text PRIMARY KEY CHECK (name = lower(name) AND length(name) BETWEEN 1 AND 39),
    enabled boolean NOT NULL DEFAULT true,
    -- A crypt(3) form the server checks: "$y$..." (yescrypt), "$6$..."
    -- (SHA-512) or the 13 characters of traditional DES. Never clear text,
    -- never empty (an empty stored password would accept any password).
    -- Null for one-time-password accounts.
    password_hash text CHECK (password_hash <> ''),
    password_type text NOT NULL DEFAULT 'regular'
      CHECK (password_type IN ('regular', 'otp-md4', 'otp-md5')),
    -- The user may change a regular password with SITE PSWD; the new one
    -- is stored as a yescrypt hash.
    change_password boolean NOT NULL DEFAULT false,
    -- The home directory, in POSIX form (/srv/ftp/alice) or the server's
    -- drive form (C:\srv\ftp\alice).
    home_dir text NOT NULL,
    -- Permission letters for the home directory and everything below it:
    -- R read, W write, A append, M modify (delete, rename, overwrite),
    -- D delete directories, C create directories, E execute, L list.
    access text NOT NULL DEFAULT 'RL' CHECK (access ~ '^[RWAMDCELP]*$'),
    rel_paths boolean NOT NULL DEFAULT true,
    -- Ratios: FilesPerSession, BytesPerSession, FilesOverall or
    -- BytesOverall; null means no ratio.
    ratio_type text CHECK (ratio_type IN
      ('FilesPerSession', 'BytesPerSession', 'FilesOverall', 'BytesOverall')),
    ratio_up integer CHECK (ratio_up > 0),
    ratio_down integer CHECK (ratio_down > 0),
    ratio_credit double precision NOT NULL DEFAULT 0,
    -- Disk quota in bytes; null means no quota.
    quota_max bigint CHECK (quota_max >= 0),
    quota_used bigint NOT NULL DEFAULT 0 CHECK (quota_used >= 0),
    -- One-time passwords (RFC 2289): the seed and sequence the next
    -- challenge presents, and the last accepted one-time password as 16
    -- upper-case hex digits (the value whose one hash step the next
    -- response must give).
    otp_seed text CHECK (otp_seed ~ '^[a-z0-9]{1,16}$'),
    otp_sequence integer CHECK (otp_sequence >= 0),
    otp_key text CHECK (otp_key ~ '^[0-9A-F]{16}$'),
    CHECK (password_type = 'regular' AND password_hash IS NOT NULL
           OR password_type <> 'regular'
              AND otp_seed IS NOT NULL AND otp_sequence IS NOT NULL AND otp_key IS NOT NULL)
  );

  INSERT INTO tovrik_schema_version (version) VALUES (1);
END
$$;
