-- The team sheet: one row per workspace holding three JSON documents (every week's assignments, the
-- people added on the sheet, the standard shift hours), and the weeks that have been published.
-- Active members read; managers and company administrators write. Who changed the row and when is
-- the database's to record, whatever the client sends.

create or replace function public.can_edit_team_sheet(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$ select coalesce(public.workspace_company_role(p_workspace_id) in ('manager', 'company_admin'), false) $$;
revoke all on function public.can_edit_team_sheet(uuid) from public, anon;
grant execute on function public.can_edit_team_sheet(uuid) to authenticated, service_role;

create table if not exists public.workspace_team_sheet_states (
  workspace_id uuid primary key references public.workspaces (id) on delete cascade,
  assignments_json jsonb not null default '[]'::jsonb,
  operatives_json jsonb not null default '[]'::jsonb,
  hours_json jsonb,
  updated_at timestamptz not null default now(),
  updated_by uuid references auth.users (id) on delete set null
);

create or replace function app_private.stamp_team_sheet_change() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.updated_at := clock_timestamp();
  new.updated_by := auth.uid();
  return new;
end
$$;

create trigger workspace_team_sheet_states_stamp before insert or update on public.workspace_team_sheet_states
  for each row execute function app_private.stamp_team_sheet_change();

alter table public.workspace_team_sheet_states enable row level security;
create policy workspace_team_sheet_states_select on public.workspace_team_sheet_states for select
  using (public.is_active_workspace_member(workspace_id));
create policy workspace_team_sheet_states_insert on public.workspace_team_sheet_states for insert
  with check (public.can_edit_team_sheet(workspace_id));
create policy workspace_team_sheet_states_update on public.workspace_team_sheet_states for update
  using (public.can_edit_team_sheet(workspace_id))
  with check (public.can_edit_team_sheet(workspace_id));
revoke all on public.workspace_team_sheet_states from anon;
revoke delete, truncate, references, trigger on public.workspace_team_sheet_states from authenticated;

alter publication supabase_realtime add table public.workspace_team_sheet_states;

-- The calendar day a week key names; refuses anything but a real "yyyy-MM-dd" date.
create or replace function app_private.team_sheet_week_date(p_week_start text) returns date
language plpgsql immutable
set search_path = ''
as $$
declare
  v_day date;
begin
  if p_week_start is null or p_week_start !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' then
    raise exception 'The week must be a date written yyyy-MM-dd.' using errcode = '22023';
  end if;
  begin
    v_day := to_date(p_week_start, 'YYYY-MM-DD');
  exception when others then
    raise exception 'The week must be a date written yyyy-MM-dd.' using errcode = '22023';
  end;
  if to_char(v_day, 'YYYY-MM-DD') <> p_week_start then
    raise exception 'The week must be a date written yyyy-MM-dd.' using errcode = '22023';
  end if;
  return v_day;
end
$$;

-- Replaces one week's rows inside the stored list under a row lock, so saves of different weeks
-- from different devices never undo each other and no save writes other weeks from a stale copy.
-- Rows of other weeks stay exactly as stored; the given rows are appended in their order, whatever
-- week they carry. Answers the whole stored list.
create or replace function public.save_team_sheet_week(p_workspace_id uuid, p_week_start text, p_assignments jsonb)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  v_kept jsonb;
  v_stored jsonb;
begin
  if p_workspace_id is null or not public.can_edit_team_sheet(p_workspace_id) then
    raise exception 'Only managers and company administrators can change the Team Plan.' using errcode = '42501';
  end if;
  perform app_private.team_sheet_week_date(p_week_start);
  if p_assignments is null or jsonb_typeof(p_assignments) <> 'array'
     or exists (select 1 from jsonb_array_elements(p_assignments) e where jsonb_typeof(e) <> 'object') then
    raise exception 'The assignments must be a list of objects.' using errcode = '22023';
  end if;

  insert into public.workspace_team_sheet_states (workspace_id) values (p_workspace_id)
  on conflict (workspace_id) do nothing;
  select s.assignments_json into v_stored
  from public.workspace_team_sheet_states s
  where s.workspace_id = p_workspace_id
  for update;

  select coalesce(jsonb_agg(e.value order by e.ordinality), '[]'::jsonb) into v_kept
  from jsonb_array_elements(case when jsonb_typeof(v_stored) = 'array' then v_stored else '[]'::jsonb end)
       with ordinality as e(value, ordinality)
  where not starts_with(coalesce(e.value ->> 'weekStart', ''), p_week_start)
     or jsonb_typeof(e.value) <> 'object';

  v_stored := v_kept || p_assignments;
  update public.workspace_team_sheet_states s set assignments_json = v_stored
  where s.workspace_id = p_workspace_id;
  return v_stored;
end;
$$;
revoke all on function public.save_team_sheet_week(uuid, text, jsonb) from public, anon;
grant execute on function public.save_team_sheet_week(uuid, text, jsonb) to authenticated, service_role;

create table if not exists public.team_plan_publications (
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  week_start date not null,
  revision integer not null default 1,
  published_at timestamptz not null default now(),
  primary key (workspace_id, week_start)
);

alter table public.team_plan_publications enable row level security;
create policy team_plan_publications_select on public.team_plan_publications for select
  using (public.is_active_workspace_member(workspace_id));
revoke all on public.team_plan_publications from anon;
revoke insert, update, delete, truncate, references, trigger on public.team_plan_publications from authenticated;
grant select on public.team_plan_publications to authenticated;

-- Publishes a week once. The first call records revision 1 and tells every active member with a
-- login who manages the company's plans (company managers and administrators, and site managers),
-- the caller excepted; a later call for the same week changes nothing and tells nobody again.
create or replace function public.publish_team_plan(p_workspace_id uuid, p_week_start text)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  v_monday date;
  v_notified integer;
begin
  if p_workspace_id is null or not public.can_edit_team_sheet(p_workspace_id) then
    raise exception 'Only managers and company administrators can change the Team Plan.' using errcode = '42501';
  end if;
  v_monday := app_private.team_sheet_week_date(p_week_start);
  if extract(isodow from v_monday) <> 1 then
    raise exception 'A Team Plan week starts on a Monday.' using errcode = '22023';
  end if;

  insert into public.team_plan_publications (workspace_id, week_start, revision)
  values (p_workspace_id, v_monday, 1)
  on conflict (workspace_id, week_start) do nothing;
  if not found then
    return jsonb_build_object('published', false, 'notified', 0);
  end if;

  insert into public.user_notifications (recipient_id, workspace_id, kind, title, body, week_start)
  select distinct m.user_id, p_workspace_id, 'team_plan', 'Team Plan published',
         'The Team Plan for w/c ' || to_char(v_monday, 'FMDD Mon') || ' has been published.', v_monday
  from public.workspace_members m
  where m.workspace_id = p_workspace_id
    and m.user_id is not null
    and m.user_id is distinct from auth.uid()
    and public.app_is_active_status(m.status)
    and (public.app_is_manager_role(m.company_role, m.role)
         or public.app_normalise_role(m.access_role) = 'site_manager');
  get diagnostics v_notified = row_count;
  return jsonb_build_object('published', true, 'notified', v_notified);
end;
$$;
revoke all on function public.publish_team_plan(uuid, text) from public, anon;
grant execute on function public.publish_team_plan(uuid, text) to authenticated, service_role;
