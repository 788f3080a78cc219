-- When the holder of a session last showed that they read the account's mailbox: a session begun
-- by following a mailed link (recovery, invitation, magic link, confirmation) starts with that
-- moment. Changing the login address or the password needs such a recent moment, the current
-- password, or a code mailed for the purpose.
alter table auth.sessions add column if not exists reauthenticated_at timestamptz;
