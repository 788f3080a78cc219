-- Extensions live in a schema the API does not expose: their functions (password hashing, random
-- bytes, digests) are never procedures a caller can run, and a slow one cannot be started by anyone
-- with the publishable key. SQL that needs one names it with its schema (extensions.digest(...)).
create schema if not exists extensions;
revoke all on schema extensions from public, anon, authenticated;
grant usage on schema extensions to service_role;

do $$
declare
  ext record;
begin
  for ext in
    select e.extname
      from pg_extension e
      join pg_namespace n on n.oid = e.extnamespace
     where n.nspname = 'public'
  loop
    execute format('alter extension %I set schema extensions', ext.extname);
  end loop;
end
$$;

-- Whatever may still be left of an extension's functions in the exposed schema runs for no caller.
do $$
declare
  fn regprocedure;
begin
  for fn in
    select p.oid::regprocedure
      from pg_proc p
      join pg_namespace n on n.oid = p.pronamespace
      join pg_depend d on d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e'
     where n.nspname = 'public'
  loop
    execute format('revoke all on function %s from public, anon, authenticated', fn);
  end loop;
end
$$;

-- A function written from here on runs for the request roles only where its migration grants it:
-- neither the exposed schema's defaults nor the built-in grant to PUBLIC hand it out.
alter default privileges for role postgres in schema public revoke execute on functions from anon, authenticated;
alter default privileges for role postgres revoke execute on functions from public;
