-- Row changes of the tables in the realtime publication reach the gateway through NOTIFY.
-- A migration publishes a table as on the hosted service:
--   alter publication supabase_realtime add table public.my_table;
create schema if not exists realtime;

do $$
begin
  if not exists (select 1 from pg_publication where pubname = 'supabase_realtime') then
    create publication supabase_realtime;
  end if;
end
$$;

create or replace function realtime.notify_change() returns trigger
language plpgsql security definer set search_path = pg_catalog as $$
declare
  payload jsonb;
  old_keys jsonb;
  text_payload text;
begin
  if tg_op <> 'INSERT' then
    -- Subscribers get the old row's keys only, unless the table keeps full old rows.
    if (select relreplident from pg_class where oid = tg_relid) = 'f' then
      old_keys := to_jsonb(old);
    else
      select coalesce(jsonb_object_agg(a.attname, to_jsonb(old) -> a.attname), '{}')
        into old_keys
        from pg_index i
        join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any (i.indkey)
       where i.indrelid = tg_relid and i.indisprimary;
    end if;
  end if;
  payload := jsonb_build_object(
    'schema', tg_table_schema,
    'table', tg_table_name,
    'type', tg_op,
    'commit_timestamp', to_char(now() at time zone 'utc', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
    'record', case when tg_op = 'DELETE' then '{}'::jsonb else to_jsonb(new) end,
    'old_record', coalesce(old_keys, '{}'::jsonb));
  text_payload := payload::text;
  -- NOTIFY carries at most 8000 bytes; larger rows are sent without their values.
  if octet_length(text_payload) > 7900 then
    payload := payload || jsonb_build_object('record', '{}'::jsonb, 'truncated', true);
    text_payload := payload::text;
  end if;
  perform pg_notify('localbase_changes', text_payload);
  return null;
end
$$;

-- Keeps one change trigger on each published table.
create or replace function realtime.sync_publication() returns void
language plpgsql security definer set search_path = pg_catalog as $$
declare
  t record;
begin
  for t in select schemaname, tablename from pg_publication_tables where pubname = 'supabase_realtime' loop
    if not exists (select 1 from pg_trigger g join pg_class c on c.oid = g.tgrelid
                   join pg_namespace n on n.oid = c.relnamespace
                   where g.tgname = 'localbase_realtime' and n.nspname = t.schemaname and c.relname = t.tablename) then
      execute format('create trigger localbase_realtime after insert or update or delete on %I.%I '
                     'for each row execute function realtime.notify_change()', t.schemaname, t.tablename);
    end if;
  end loop;
  for t in select n.nspname as schemaname, c.relname as tablename from pg_trigger g
           join pg_class c on c.oid = g.tgrelid join pg_namespace n on n.oid = c.relnamespace
           where g.tgname = 'localbase_realtime'
             and not exists (select 1 from pg_publication_tables p where p.pubname = 'supabase_realtime'
                             and p.schemaname = n.nspname and p.tablename = c.relname) loop
    execute format('drop trigger localbase_realtime on %I.%I', t.schemaname, t.tablename);
  end loop;
end
$$;
revoke all on function realtime.sync_publication() from public, anon, authenticated, service_role;
revoke all on function realtime.notify_change() from public, anon, authenticated, service_role;

create or replace function realtime.on_ddl() returns event_trigger
language plpgsql as $$
begin
  if tg_tag in ('ALTER PUBLICATION', 'CREATE PUBLICATION') then
    perform realtime.sync_publication();
  end if;
end
$$;
drop event trigger if exists localbase_realtime_ddl;
create event trigger localbase_realtime_ddl on ddl_command_end execute function realtime.on_ddl();
