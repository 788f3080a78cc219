-- Design management: each project's design register (project_design_records), the history of its
-- changes written only by the database (project_design_history), who may approve design records
-- (can_approve_design), and the allowed names of the company's procurement mode.

-- Company administrators, and the members assigned to the project as its primary or shared manager.
create or replace function public.can_approve_design(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select public.is_company_admin(p.workspace_id)
        or (public.is_active_workspace_member(p.workspace_id)
            and exists (
              select 1 from public.project_assignments a
              where a.project_id = p.id and a.workspace_id = p.workspace_id
                and a.revoked_at is null and a.can_view
                and a.assignment_scope in ('primary_manager', 'shared_manager')
                and public.is_own_assignee(a.member_id, a.user_id)))
    from public.projects p where p.id = p_project_id), false)
$$;
revoke all on function public.can_approve_design(uuid) from public, anon;
grant execute on function public.can_approve_design(uuid) to authenticated, service_role;

create table if not exists public.project_design_records (
  id text primary key check (btrim(id) <> ''),
  project_id uuid not null references public.projects (id) on delete cascade,
  kind text not null check (kind in ('brief', 'team', 'deliverable', 'concept', 'coordinated', 'tenderReview',
                                     'clarification', 'awardHandover', 'meeting', 'change', 'readiness', 'handover')),
  title text not null check (btrim(title) <> ''),
  package text default '',
  owner text default '',
  reference text default '',
  revision text default '',
  notes text default '',
  evidence text default '',
  current_update text default '',
  riba_stage text check (riba_stage is null or riba_stage in ('strategic', 'briefing', 'concept', 'coordination',
                                                               'technical', 'construction', 'handover', 'use')),
  responsibility_id text,
  responsibility_title text default '',
  due_date date,
  status text not null default 'open'
    check (status in ('open', 'inReview', 'revise', 'approved', 'issued', 'complete', 'withdrawn', 'notApplicable')),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  reviewed_at timestamptz,
  reviewed_by uuid references auth.users (id) on delete set null,
  version bigint not null default 0
);
create index if not exists project_design_records_project_idx
  on public.project_design_records (project_id, created_at desc, id desc);

-- The database keeps the version (1 on insert, one more on every update), the time stamps and the
-- review marks; a client's values for them are ignored. Moving a record into approved, issued or
-- withdrawn needs the approval right, whatever the screen offered. It runs as the writer, so that
-- it can tell a client's write from a procedure's.
create or replace function app_private.project_design_records_guard() returns trigger
language plpgsql
set search_path = ''
as $$
declare
  v_reviewed boolean;
begin
  if tg_op = 'UPDATE' then
    if new.id is distinct from old.id or new.project_id is distinct from old.project_id then
      raise exception 'A design record cannot be moved to another project.' using errcode = '42501';
    end if;
    new.version := old.version + 1;
    new.created_at := old.created_at;
    new.updated_at := clock_timestamp();
    v_reviewed := new.status in ('approved', 'issued', 'withdrawn') and new.status is distinct from old.status;
    if not v_reviewed then
      new.reviewed_at := old.reviewed_at;
      new.reviewed_by := old.reviewed_by;
    end if;
  else
    new.version := 1;
    new.created_at := clock_timestamp();
    new.updated_at := new.created_at;
    v_reviewed := new.status in ('approved', 'issued', 'withdrawn');
    new.reviewed_at := null;
    new.reviewed_by := null;
  end if;
  if v_reviewed then
    if public.app_is_client_write() and not public.can_approve_design(new.project_id) then
      raise exception 'Only company administrators and the project''s managers can approve, issue or withdraw design records.'
        using errcode = '42501';
    end if;
    new.reviewed_at := clock_timestamp();
    new.reviewed_by := auth.uid();
  end if;
  return new;
end;
$$;
revoke all on function app_private.project_design_records_guard() from public, anon;

drop trigger if exists project_design_records_guard on public.project_design_records;
create trigger project_design_records_guard before insert or update on public.project_design_records
  for each row execute function app_private.project_design_records_guard();

alter table public.project_design_records enable row level security;

create policy project_design_records_select on public.project_design_records for select
  using (public.can_access_project(project_id, 'view'));
create policy project_design_records_insert on public.project_design_records for insert
  with check (public.can_edit_project_feature(project_id, 'design'));
create policy project_design_records_update on public.project_design_records for update
  using (public.can_edit_project_feature(project_id, 'design'))
  with check (public.can_edit_project_feature(project_id, 'design'));
create policy project_design_records_delete on public.project_design_records for delete
  using (public.can_edit_project_feature(project_id, 'design'));

revoke all on public.project_design_records from anon;
revoke truncate, references, trigger on public.project_design_records from authenticated;

-- One row per change: of a design record (record_id set; a deletion's current row says deleted),
-- or of a project's procurement route and design settings (record_id null).
create table if not exists public.project_design_history (
  id bigint generated always as identity primary key,
  record_id text,
  project_id uuid not null references public.projects (id) on delete cascade,
  changed_at timestamptz not null default clock_timestamp(),
  changed_by uuid references auth.users (id) on delete set null,
  previous jsonb,
  current jsonb
);
create index if not exists project_design_history_project_idx
  on public.project_design_history (project_id, changed_at desc, id desc);

create or replace function app_private.project_design_records_history() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  if tg_op = 'DELETE' then
    -- A project being deleted takes its records with it; its history goes too, so none is added.
    if not exists (select 1 from public.projects p where p.id = old.project_id) then
      return old;
    end if;
    insert into public.project_design_history (record_id, project_id, changed_by, previous, current)
    values (old.id, old.project_id, auth.uid(), to_jsonb(old),
            jsonb_build_object('id', old.id, 'project_id', old.project_id, 'deleted', true));
    return old;
  end if;
  insert into public.project_design_history (record_id, project_id, changed_by, previous, current)
  values (new.id, new.project_id, auth.uid(), case when tg_op = 'UPDATE' then to_jsonb(old) end, to_jsonb(new));
  return new;
end;
$$;
revoke all on function app_private.project_design_records_history() from public, anon;

drop trigger if exists project_design_records_history on public.project_design_records;
create trigger project_design_records_history after insert or update or delete on public.project_design_records
  for each row execute function app_private.project_design_records_history();

create or replace function app_private.projects_design_settings_history() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  insert into public.project_design_history (record_id, project_id, changed_by, previous, current)
  values (null, new.id, auth.uid(),
          jsonb_build_object('procurement_route', old.procurement_route, 'contractor_design', old.contractor_design,
                             'design_stage', old.design_stage, 'design_approach', old.design_approach),
          jsonb_build_object('procurement_route', new.procurement_route, 'contractor_design', new.contractor_design,
                             'design_stage', new.design_stage, 'design_approach', new.design_approach));
  return new;
end;
$$;
revoke all on function app_private.projects_design_settings_history() from public, anon;

drop trigger if exists projects_design_settings_history on public.projects;
create trigger projects_design_settings_history after update on public.projects
  for each row
  when (old.procurement_route is distinct from new.procurement_route
        or old.contractor_design is distinct from new.contractor_design
        or old.design_stage is distinct from new.design_stage
        or old.design_approach is distinct from new.design_approach)
  execute function app_private.projects_design_settings_history();

alter table public.project_design_history enable row level security;

create policy project_design_history_select on public.project_design_history for select
  using (public.can_access_project(project_id, 'view'));

revoke all on public.project_design_history from anon;
revoke insert, update, delete, truncate, references, trigger on public.project_design_history from authenticated;

-- The company's procurement mode holds one of the names the app knows; rows stored before this
-- rule are left as they are (readers take an unknown name as 'both').
alter table public.workspace_procurement_preferences
  add constraint workspace_procurement_preferences_mode_check
  check (mode in ('both', 'traditional', 'designBuild')) not valid;
