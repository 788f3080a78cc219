-- A deleted row can no longer be read as a subscriber, so a deletion carries the old row's values
-- ("old_values", small ones only: NOTIFY carries at most 8000 bytes) for the gateway alone, which asks
-- whether the subscriber could have read such a row (realtime.could_select) before it sends the
-- deletion on with the primary key.

create or replace function realtime.notify_change() returns trigger
language plpgsql security definer set search_path = pg_catalog as $$
declare
  payload jsonb;
  old_keys jsonb;
  old_values jsonb;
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
  if tg_op = 'DELETE' then
    -- Tenant and ownership columns are short; a long value (a document, a note) is left out, and a
    -- policy that needs it then finds it null and refuses.
    select coalesce(jsonb_object_agg(e.key, e.value), '{}')
      into old_values
      from jsonb_each(to_jsonb(old)) e
     where octet_length(e.value::text) <= 200;
  end if;
  payload := jsonb_build_object(
    'schema', tg_table_schema,
    'table', tg_table_name,
    'type', tg_op,
    'commit_timestamp', to_char(now() at time zone 'utc', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
    'record', case when tg_op = 'DELETE' then '{}'::jsonb else to_jsonb(new) end,
    'old_record', coalesce(old_keys, '{}'::jsonb));
  if old_values is not null then
    payload := payload || jsonb_build_object('old_values', old_values);
  end if;
  text_payload := payload::text;
  -- Larger rows are sent without their values; a deletion keeps only what fits.
  if octet_length(text_payload) > 7900 and old_values is not null then
    select coalesce(jsonb_object_agg(e.key, e.value), '{}')
      into old_values
      from jsonb_each(old_values) e
     where octet_length(e.value::text) <= 60;
    payload := payload || jsonb_build_object('old_values', old_values);
    text_payload := payload::text;
  end if;
  if octet_length(text_payload) > 7900 then
    payload := payload || jsonb_build_object('record', '{}'::jsonb, 'truncated', true) - 'old_values';
    text_payload := payload::text;
  end if;
  perform pg_notify('localbase_changes', text_payload);
  return null;
end
$$;
revoke all on function realtime.notify_change() from public, anon, authenticated, service_role;

-- Whether the current role, with its claims, could select a row with these values from the table:
-- its privilege on the table and, under row-level security, the table's select policies for the
-- role evaluated on the values (permissive ones or'ed, restrictive ones and'ed). Runs as the caller,
-- so the policies' helpers see the caller's identity. A value left out reads as null.
create or replace function realtime.could_select(p_schema text, p_table text, p_row jsonb) returns boolean
language plpgsql stable security invoker set search_path = '' as $$
declare
  v_rel oid;
  v_rls boolean;
  v_permissive text;
  v_restrictive text;
  v_allowed boolean;
begin
  select c.oid, c.relrowsecurity into v_rel, v_rls
    from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace
   where n.nspname = p_schema and c.relname = p_table and c.relkind in ('r', 'p');
  if v_rel is null or not pg_catalog.has_table_privilege(v_rel, 'select') then
    return false;
  end if;
  if not v_rls or (select r.rolbypassrls from pg_catalog.pg_roles r where r.rolname = current_user) then
    return true;
  end if;
  select string_agg('(' || coalesce(pg_catalog.pg_get_expr(p.polqual, p.polrelid), 'true') || ')', ' or ')
           filter (where p.polpermissive),
         string_agg('(' || coalesce(pg_catalog.pg_get_expr(p.polqual, p.polrelid), 'true') || ')', ' and ')
           filter (where not p.polpermissive)
    into v_permissive, v_restrictive
    from pg_catalog.pg_policy p
   where p.polrelid = v_rel and p.polcmd in ('r', '*')
     and (0::oid = any (p.polroles)
          or exists (select 1 from unnest(p.polroles) as r(oid) where pg_catalog.pg_has_role(current_user, r.oid, 'member')));
  if v_permissive is null then
    return false;
  end if;
  -- The policies' own text, from the catalog; the row is a bound value.
  execute format('select coalesce((%s) and (%s), false) from pg_catalog.jsonb_populate_record(null::%I.%I, $1) as %I',
                 v_permissive, coalesce(v_restrictive, 'true'), p_schema, p_table, p_table)
    into v_allowed using p_row;
  return coalesce(v_allowed, false);
end
$$;
revoke all on function realtime.could_select(text, text, jsonb) from public;
grant usage on schema realtime to anon, authenticated, service_role;
grant execute on function realtime.could_select(text, text, jsonb) to anon, authenticated, service_role;
