-- Writers of a tender's workflow map change only their own entries: the programme edit sets its
-- duration, scope and lead estimator while step statuses, notes and bid decisions that other screens
-- stored meanwhile stay. Runs as the caller, so the tender policies decide who may change the row.
create or replace function public.merge_tender_workflow_exceptions(p_tender_id uuid, p_set jsonb, p_remove text[])
returns void
language plpgsql
security invoker
set search_path = ''
as $$
declare
  v_set jsonb := coalesce(p_set, '{}'::jsonb);
  v_changed integer;
begin
  if jsonb_typeof(v_set) <> 'object' then
    raise exception 'The entries to set must be an object.' using errcode = '22023';
  end if;
  if exists (select 1 from jsonb_each(v_set) e where jsonb_typeof(e.value) <> 'string') then
    raise exception 'Workflow entries are stored as text.' using errcode = '22023';
  end if;
  update public.intelligence_tenders t
     set workflow_exceptions = (t.workflow_exceptions - coalesce(p_remove, array[]::text[])) || v_set,
         updated_at = now()
   where t.id = p_tender_id;
  get diagnostics v_changed = row_count;
  if v_changed = 0 then
    raise exception 'The tender was not found or cannot be changed by you.' using errcode = '42501';
  end if;
end;
$$;

revoke all on function public.merge_tender_workflow_exceptions(uuid, jsonb, text[]) from public, anon;
grant execute on function public.merge_tender_workflow_exceptions(uuid, jsonb, text[]) to authenticated, service_role;
