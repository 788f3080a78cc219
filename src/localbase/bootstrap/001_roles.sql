-- The roles every request runs as, and the login role the gateway uses for them.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'anon') then
    create role anon nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'service_role') then
    create role service_role nologin noinherit bypassrls;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'authenticator') then
    create role authenticator login noinherit;
  end if;
end
$$;

grant anon, authenticated, service_role to authenticator;

create extension if not exists pgcrypto;

grant usage on schema public to anon, authenticated, service_role;
grant all on all tables in schema public to anon, authenticated, service_role;
grant all on all sequences in schema public to anon, authenticated, service_role;
grant all on all functions in schema public to anon, authenticated, service_role;
alter default privileges for role postgres in schema public grant all on tables to anon, authenticated, service_role;
alter default privileges for role postgres in schema public grant all on sequences to anon, authenticated, service_role;
alter default privileges for role postgres in schema public grant all on functions to anon, authenticated, service_role;

-- Schema changes reach the gateway's catalog cache.
create or replace function public.localbase_notify_ddl() returns event_trigger
language plpgsql as $$
begin
  perform pg_notify('localbase_schema', 'reload');
end
$$;
revoke all on function public.localbase_notify_ddl() from public, anon, authenticated, service_role;
drop event trigger if exists localbase_ddl;
create event trigger localbase_ddl on ddl_command_end execute function public.localbase_notify_ddl();
