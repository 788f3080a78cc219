-- auth.uid() as the hosted service defines it: the subject the gateway sets on its own for each
-- request, else the one in the claims. Policies ask for it once per row they check, so reading a
-- setting instead of parsing the claims' JSON each time matters.
create or replace function auth.uid() returns uuid
language sql stable as $$
  select coalesce(nullif(current_setting('request.jwt.claim.sub', true), ''),
                  nullif(nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub', ''))::uuid
$$;
