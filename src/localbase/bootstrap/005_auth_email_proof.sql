-- When a link mailed to the account's current address was last followed. A sign-up that was
-- confirmed automatically, or an address set by the service, has no such moment: nobody has shown
-- that they read that mailbox.
alter table auth.users add column if not exists email_proven_at timestamptz;

-- Accounts confirmed by a mailed link before this was recorded.
update auth.users set email_proven_at = email_confirmed_at
where email_proven_at is null and email_confirmed_at is not null
  and (confirmation_sent_at is not null or invited_at is not null);
