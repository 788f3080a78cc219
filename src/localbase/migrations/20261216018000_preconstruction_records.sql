-- Preconstruction records: leads and their action journal, tenders with their event journal,
-- planning projects and award baselines. Who may work on them, the tender margin kept to members
-- with commercial access, and the procedures that create, refresh and promote a tender's
-- planning project.

-- Who manages preconstruction in a workspace: an active member who is a manager or administrator
-- (legacy administrator roles included), or whose job title marks pre-construction or estimating
-- work. The title tests read it as the application does.
create or replace function public.can_manage_preconstruction(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
      and public.app_is_active_status(m.status)
      and (public.app_is_manager_role(m.company_role, m.role)
           or coalesce(m.job_title, '') ~* 'pre[[:space:]_-]*construction'
           or strpos(public.app_normalise_role(m.job_title), 'estimator') > 0
           or strpos(public.app_normalise_role(m.job_title), 'estimating_manager') > 0
           or strpos(public.app_normalise_role(m.job_title), 'head_of_estimating') > 0))
$$;

-- The same answer for the caller, under the name the action log asks it by.
create or replace function public.is_intelligence_workspace_member(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$ select public.can_manage_preconstruction(p_workspace_id) $$;

-- Who may read a tender's retained record: managers, administrators, members with the commercial
-- flag, and quantity surveyors by job title.
create or replace function public.can_view_retained_tender_record(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
      and public.app_is_active_status(m.status)
      and (public.app_is_manager_role(m.company_role, m.role)
           or m.can_view_commercial
           or strpos(lower(coalesce(m.job_title, '')), 'quantity surveyor') > 0
           or lower(btrim(coalesce(m.job_title, ''))) = 'qs'))
$$;

-- The workspaces where the caller manages preconstruction, once per statement for the policies.
create or replace function app_private.my_preconstruction_workspaces() returns uuid[]
language plpgsql stable security definer
set search_path = ''
as $$
begin
  return (select coalesce(array_agg(distinct m.workspace_id), '{}') from public.workspace_members m
          where m.user_id = auth.uid() and public.can_manage_preconstruction(m.workspace_id));
end
$$;

revoke all on function public.can_manage_preconstruction(uuid), public.is_intelligence_workspace_member(uuid),
  public.can_view_retained_tender_record(uuid), app_private.my_preconstruction_workspaces() from public, anon;
grant execute on function public.can_manage_preconstruction(uuid), public.is_intelligence_workspace_member(uuid),
  public.can_view_retained_tender_record(uuid), app_private.my_preconstruction_workspaces()
  to authenticated, service_role;

-- Leads.
create table public.intelligence_opportunities (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  canonical_name text,
  description text,
  sector text,
  project_type text,
  address text,
  region text,
  estimated_value numeric,
  expected_start date,
  expected_tender_at timestamptz,
  stage text not null default 'discovered'
    check (stage in ('discovered', 'qualified', 'pursuing', 'tendering', 'submitted', 'won', 'lost')),
  origin text,
  lead_status text check (lead_status is null or lead_status in ('contactable_lead', 'research_queue')),
  confidence text,
  client_name text,
  lead_contact_name text,
  lead_contact_phone text,
  lead_contact_email text,
  next_action text,
  lead_notes text,
  owner_member_id uuid references public.workspace_members (id) on delete set null,
  workflow_procurement_route text
    check (workflow_procurement_route is null or workflow_procurement_route in ('unconfirmed', 'traditional', 'designBuild')),
  contractor_design boolean not null default false,
  action_listed boolean not null default false,
  tender_date date,
  tender_status text,
  health_project_id uuid references public.projects (id) on delete set null,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index intelligence_opportunities_workspace_idx on public.intelligence_opportunities (workspace_id);

-- The lead action journal: insert-only.
create table public.intelligence_pursuit_activities (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  opportunity_id uuid not null references public.intelligence_opportunities (id) on delete cascade,
  activity_type text not null default 'status_update',
  summary text,
  due_at timestamptz,
  completed_at timestamptz,
  created_at timestamptz not null default now(),
  created_by uuid references auth.users (id) on delete set null
);
create index intelligence_pursuit_activities_workspace_idx on public.intelligence_pursuit_activities (workspace_id);
create index intelligence_pursuit_activities_opportunity_idx
  on public.intelligence_pursuit_activities (opportunity_id, created_at);

-- Tenders: never deleted.
create table public.intelligence_tenders (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  opportunity_id uuid references public.intelligence_opportunities (id) on delete set null,
  planning_project_id uuid references public.projects (id) on delete set null,
  won_project_id uuid references public.projects (id) on delete set null,
  origin text not null default 'external',
  tender_name text,
  client_name text,
  tender_value numeric,
  tender_return_at timestamptz,
  status text not null default 'received',
  received_at timestamptz,
  progress numeric,
  bid_gate_status text not null default 'not_requested',
  client_contact_name text,
  client_phone text,
  client_email text,
  site_address text,
  workstream text,
  region text,
  proposed_start_date date,
  proposed_handover_date date,
  proposed_project_manager text,
  award_programme_source text,
  follow_up_status text,
  outcome_at timestamptz,
  lead_estimator_name text,
  approver_name text,
  programme_prepared boolean,
  labour_model_prepared boolean,
  tender_programme_source text,
  team_allocated boolean,
  team_member_count integer,
  workflow_exceptions jsonb not null default '{}'::jsonb check (jsonb_typeof(workflow_exceptions) = 'object'),
  last_follow_up_at timestamptz,
  next_follow_up_at timestamptz,
  submitted_at timestamptz,
  master_programme_status text,
  master_programme_probability numeric,
  tender_margin numeric,
  initial_site_visit_status text,
  procurement_route text,
  contractor_design boolean not null default false,
  created_by uuid references auth.users (id) on delete set null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index intelligence_tenders_workspace_idx on public.intelligence_tenders (workspace_id);
create index intelligence_tenders_opportunity_idx on public.intelligence_tenders (opportunity_id);
create index intelligence_tenders_planning_project_idx on public.intelligence_tenders (planning_project_id);
create index intelligence_tenders_won_project_idx on public.intelligence_tenders (won_project_id);

-- The tender event journal: insert-only.
create table public.intelligence_tender_events (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  tender_id uuid not null references public.intelligence_tenders (id) on delete cascade,
  event_type text,
  summary text,
  new_values jsonb not null default '{}'::jsonb,
  recorded_by uuid references auth.users (id) on delete set null,
  recorded_at timestamptz not null default now()
);
create index intelligence_tender_events_workspace_idx on public.intelligence_tender_events (workspace_id);
create index intelligence_tender_events_tender_idx on public.intelligence_tender_events (tender_id, recorded_at);

-- What the planning project held when the tender was won; written only by the capture procedure.
create table public.intelligence_tender_award_baselines (
  id uuid primary key default gen_random_uuid(),
  tender_id uuid not null unique references public.intelligence_tenders (id) on delete cascade,
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  project_id uuid references public.projects (id) on delete set null,
  programme_state jsonb,
  programme_tasks jsonb not null default '[]'::jsonb,
  labour_model jsonb,
  captured_at timestamptz not null default now(),
  captured_by uuid references auth.users (id) on delete set null
);
create index intelligence_tender_award_baselines_workspace_idx on public.intelligence_tender_award_baselines (workspace_id);
create index intelligence_tender_award_baselines_project_idx on public.intelligence_tender_award_baselines (project_id);

-- Whether the caller may see and change a tender's margin: the workspace's administrators,
-- members with the commercial flag, and the tender team's commercial role (a live assignment to
-- the planning project carrying the commercial flag).
create or replace function app_private.can_see_tender_margin(p_workspace_id uuid, p_planning_project_id uuid)
returns boolean
language sql stable security definer
set search_path = ''
as $$
  select public.is_company_admin(p_workspace_id)
      or exists (select 1 from public.workspace_members m
                 where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
                   and public.app_is_active_status(m.status) and m.can_view_commercial)
      or (p_planning_project_id is not null and exists (
            select 1 from public.project_assignments a
            where a.project_id = p_planning_project_id and a.workspace_id = p_workspace_id
              and a.revoked_at is null and a.can_view and a.can_view_commercial
              and public.is_own_assignee(a.member_id, a.user_id)))
$$;

-- Whether the caller may read a tender row (the select policy's rule, for the procedures).
create or replace function app_private.can_read_tender(p_workspace_id uuid, p_planning_project_id uuid,
                                                       p_won_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select public.can_manage_preconstruction(p_workspace_id)
      or public.is_platform_admin()
      or (public.can_view_retained_tender_record(p_workspace_id)
          and (public.can_access_project(p_won_project_id, 'view')
               or public.can_access_project(p_planning_project_id, 'view')))
$$;

revoke all on function app_private.can_see_tender_margin(uuid, uuid), app_private.can_read_tender(uuid, uuid, uuid)
  from public, anon;
grant execute on function app_private.can_see_tender_margin(uuid, uuid), app_private.can_read_tender(uuid, uuid, uuid)
  to authenticated, service_role;

-- Guards. Attribution and time stamps are the database's; rows stay inside their workspace. They
-- run as the writer (so that they can tell a client's write from a procedure's) and look rows up
-- through what the writer may read.
create or replace function app_private.intelligence_opportunities_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if public.app_is_client_write() then
    if tg_op = 'INSERT' then
      new.created_by := auth.uid();
      new.created_at := now();
      if new.health_project_id is not null then
        raise exception 'A lead''s health workspace is made by its own procedure.' using errcode = '42501';
      end if;
    else
      if new.workspace_id is distinct from old.workspace_id then
        raise exception 'A lead cannot be moved to another workspace.' using errcode = '42501';
      end if;
      if new.created_by is distinct from old.created_by or new.created_at is distinct from old.created_at then
        raise exception 'The creator of a lead cannot be changed.' using errcode = '42501';
      end if;
      if new.health_project_id is distinct from old.health_project_id then
        raise exception 'A lead''s health workspace is made by its own procedure.' using errcode = '42501';
      end if;
    end if;
  end if;
  if new.owner_member_id is not null
     and (tg_op = 'INSERT' or new.owner_member_id is distinct from old.owner_member_id)
     and not exists (select 1 from public.workspace_members m
                     where m.id = new.owner_member_id and m.workspace_id = new.workspace_id
                       and public.app_is_active_status(m.status)) then
    raise exception 'The lead owner must be an active member of the lead''s workspace.' using errcode = '23514';
  end if;
  return new;
end;
$$;
create trigger intelligence_opportunities_guard before insert or update on public.intelligence_opportunities
  for each row execute function app_private.intelligence_opportunities_guard();

create or replace function app_private.intelligence_pursuit_activities_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if public.app_is_client_write() then
    new.created_by := auth.uid();
    new.created_at := coalesce(new.created_at, now());
  end if;
  if not exists (select 1 from public.intelligence_opportunities o
                 where o.id = new.opportunity_id and o.workspace_id = new.workspace_id) then
    raise exception 'A journal entry belongs to its lead''s workspace.' using errcode = '42501';
  end if;
  return new;
end;
$$;
create trigger intelligence_pursuit_activities_guard before insert on public.intelligence_pursuit_activities
  for each row execute function app_private.intelligence_pursuit_activities_guard();

-- The workspace of a tender, whoever asks (the event guard files an event under it; the insert
-- policy then decides whether the writer may).
create or replace function app_private.tender_workspace(p_tender_id uuid) returns uuid
language sql stable security definer
set search_path = ''
as $$ select t.workspace_id from public.intelligence_tenders t where t.id = p_tender_id $$;
revoke all on function app_private.tender_workspace(uuid) from public, anon;
grant execute on function app_private.tender_workspace(uuid) to authenticated, service_role;

create or replace function app_private.intelligence_tender_events_guard() returns trigger
language plpgsql
set search_path = ''
as $$
declare
  tender_workspace uuid;
begin
  tender_workspace := app_private.tender_workspace(new.tender_id);
  if tender_workspace is null then
    raise exception 'The tender of this event does not exist.' using errcode = '23503';
  end if;
  new.workspace_id := tender_workspace;
  if public.app_is_client_write() then
    new.recorded_by := auth.uid();
    new.recorded_at := now();
  end if;
  return new;
end;
$$;
create trigger intelligence_tender_events_guard before insert on public.intelligence_tender_events
  for each row execute function app_private.intelligence_tender_events_guard();

-- A tender's planning project: a project kept apart as a tender workspace, named and dated from
-- the tender. The creator's automatic assignment carries the commercial flag only when their
-- membership does, so that making a tender never opens its margin.
create or replace function app_private.create_tender_planning_project(p_workspace_id uuid, p_tender_name text,
                                                                      p_client_name text, p_site_address text,
                                                                      p_start date, p_handover date) returns uuid
language plpgsql security definer
set search_path = ''
as $$
declare
  new_project_id uuid;
begin
  if auth.uid() is not null and not public.can_manage_preconstruction(p_workspace_id) then
    raise exception 'Only preconstruction members of the workspace can change its tenders.' using errcode = '42501';
  end if;
  insert into public.projects (workspace_id, project_name, project_visibility, status, client_name, site_address,
                               project_start_date, proposed_handover_date, created_by)
  values (p_workspace_id, coalesce(nullif(btrim(p_tender_name), ''), 'Untitled tender'), 'tender_workspace',
          'Planned', p_client_name, p_site_address, p_start, p_handover, auth.uid())
  returning id into new_project_id;
  update public.project_assignments a
     set can_view_commercial = public.is_company_admin(p_workspace_id)
                               or coalesce((select m.can_view_commercial from public.workspace_members m
                                            where m.id = a.member_id), false)
   where a.project_id = new_project_id;
  return new_project_id;
end;
$$;
revoke all on function app_private.create_tender_planning_project(uuid, text, text, text, date, date)
  from public, anon;
grant execute on function app_private.create_tender_planning_project(uuid, text, text, text, date, date)
  to authenticated, service_role;

create or replace function app_private.intelligence_tenders_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if public.app_is_client_write() then
    if not public.can_manage_preconstruction(new.workspace_id) then
      raise exception 'Only preconstruction members of the workspace can change its tenders.' using errcode = '42501';
    end if;
    if tg_op = 'INSERT' then
      if new.planning_project_id is not null or new.won_project_id is not null then
        raise exception 'A tender''s projects are set by the database.' using errcode = '42501';
      end if;
      new.created_by := auth.uid();
      new.created_at := now();
    else
      if new.workspace_id is distinct from old.workspace_id or new.created_by is distinct from old.created_by
         or new.created_at is distinct from old.created_at then
        raise exception 'A tender''s workspace and creator cannot be changed.' using errcode = '42501';
      end if;
      if new.planning_project_id is distinct from old.planning_project_id
         or new.won_project_id is distinct from old.won_project_id then
        raise exception 'A tender''s projects are set by the database.' using errcode = '42501';
      end if;
    end if;
    if (case when tg_op = 'INSERT' then new.tender_margin is not null
             else new.tender_margin is distinct from old.tender_margin end)
       and not app_private.can_see_tender_margin(new.workspace_id, new.planning_project_id) then
      raise exception 'Only members with commercial access can change a tender margin.' using errcode = '42501';
    end if;
  end if;
  if new.opportunity_id is not null
     and (tg_op = 'INSERT' or new.opportunity_id is distinct from old.opportunity_id)
     and not exists (select 1 from public.intelligence_opportunities o
                     where o.id = new.opportunity_id and o.workspace_id = new.workspace_id) then
    raise exception 'A tender''s lead must be in the tender''s workspace.' using errcode = '42501';
  end if;
  -- No tender exists without its planning project.
  if tg_op = 'INSERT' and new.planning_project_id is null then
    new.planning_project_id := app_private.create_tender_planning_project(
      new.workspace_id, new.tender_name, new.client_name, new.site_address, new.proposed_start_date,
      new.proposed_handover_date);
  end if;
  return new;
end;
$$;
create trigger intelligence_tenders_guard before insert or update on public.intelligence_tenders
  for each row execute function app_private.intelligence_tenders_guard();

revoke all on function app_private.intelligence_opportunities_guard(), app_private.intelligence_pursuit_activities_guard(),
  app_private.intelligence_tender_events_guard(), app_private.intelligence_tenders_guard()
  from public, anon, authenticated;

-- Policies. Preconstruction members read and write their workspace's records; a platform
-- administrator reads them and writes nothing; retained-record readers see the tenders (and
-- baselines) of the projects they may see.
alter table public.intelligence_opportunities enable row level security;
alter table public.intelligence_pursuit_activities enable row level security;
alter table public.intelligence_tenders enable row level security;
alter table public.intelligence_tender_events enable row level security;
alter table public.intelligence_tender_award_baselines enable row level security;

create policy intelligence_opportunities_select on public.intelligence_opportunities for select to authenticated
  using (workspace_id = any ((select app_private.my_preconstruction_workspaces())::uuid[])
         or (select public.is_platform_admin()));
create policy intelligence_opportunities_insert on public.intelligence_opportunities for insert to authenticated
  with check (public.can_manage_preconstruction(workspace_id));
create policy intelligence_opportunities_update on public.intelligence_opportunities for update to authenticated
  using (public.can_manage_preconstruction(workspace_id))
  with check (public.can_manage_preconstruction(workspace_id));
-- Only a lead the workspace entered itself, while it is still open.
create policy intelligence_opportunities_delete on public.intelligence_opportunities for delete to authenticated
  using (public.can_manage_preconstruction(workspace_id)
         and origin in ('manual_client', 'manual_other', 'imported')
         and stage in ('discovered', 'qualified', 'pursuing'));

create policy intelligence_pursuit_activities_select on public.intelligence_pursuit_activities for select
  to authenticated
  using (workspace_id = any ((select app_private.my_preconstruction_workspaces())::uuid[])
         or (select public.is_platform_admin()));
create policy intelligence_pursuit_activities_insert on public.intelligence_pursuit_activities for insert
  to authenticated
  with check (public.can_manage_preconstruction(workspace_id));

create policy intelligence_tenders_select on public.intelligence_tenders for select to authenticated
  using (workspace_id = any ((select app_private.my_preconstruction_workspaces())::uuid[])
         or (select public.is_platform_admin())
         or (public.can_view_retained_tender_record(workspace_id)
             and (public.can_access_project(won_project_id, 'view')
                  or public.can_access_project(planning_project_id, 'view'))));
create policy intelligence_tenders_insert on public.intelligence_tenders for insert to authenticated
  with check (public.can_manage_preconstruction(workspace_id));
create policy intelligence_tenders_update on public.intelligence_tenders for update to authenticated
  using (public.can_manage_preconstruction(workspace_id))
  with check (public.can_manage_preconstruction(workspace_id));

create policy intelligence_tender_events_select on public.intelligence_tender_events for select to authenticated
  using (workspace_id = any ((select app_private.my_preconstruction_workspaces())::uuid[])
         or (select public.is_platform_admin()));
create policy intelligence_tender_events_insert on public.intelligence_tender_events for insert to authenticated
  with check (public.can_manage_preconstruction(workspace_id));

create policy intelligence_tender_award_baselines_select on public.intelligence_tender_award_baselines for select
  to authenticated
  using (public.can_view_retained_tender_record(workspace_id)
         and exists (select 1 from public.intelligence_tenders t
                     where t.id = tender_id
                       and (public.can_access_project(t.won_project_id, 'view')
                            or public.can_access_project(t.planning_project_id, 'view'))));

revoke all on public.intelligence_opportunities, public.intelligence_pursuit_activities,
  public.intelligence_tenders, public.intelligence_tender_events, public.intelligence_tender_award_baselines
  from anon, authenticated;
grant select, insert, update, delete on public.intelligence_opportunities to authenticated;
grant select, insert on public.intelligence_pursuit_activities, public.intelligence_tender_events to authenticated;
grant select on public.intelligence_tender_award_baselines to authenticated;
-- The margin is commercial: every column but it may be read; margins come from tender_margins().
-- A column added to the table later needs its own grant here.
grant insert, update on public.intelligence_tenders to authenticated;
grant select (id, workspace_id, opportunity_id, planning_project_id, won_project_id, origin, tender_name, client_name,
  tender_value, tender_return_at, status, received_at, progress, bid_gate_status, client_contact_name, client_phone,
  client_email, site_address, workstream, region, proposed_start_date, proposed_handover_date,
  proposed_project_manager, award_programme_source, follow_up_status, outcome_at, lead_estimator_name,
  approver_name, programme_prepared, labour_model_prepared, tender_programme_source, team_allocated,
  team_member_count, workflow_exceptions, last_follow_up_at, next_follow_up_at, submitted_at,
  master_programme_status, master_programme_probability, initial_site_visit_status, procurement_route,
  contractor_design, created_by, created_at, updated_at) on public.intelligence_tenders to authenticated;
grant all on public.intelligence_opportunities, public.intelligence_pursuit_activities, public.intelligence_tenders,
  public.intelligence_tender_events, public.intelligence_tender_award_baselines to service_role;

-- Preconstruction members see (and work on) the planning projects of their workspace's tenders;
-- their commercial data and assignments stay with the usual rights.
drop policy if exists projects_select on public.projects;
create policy projects_select on public.projects for select to authenticated
  using ((select public.is_platform_admin())
         or (workspace_id = any ((select app_private.my_active_workspaces())::uuid[])
             and ((created_by = (select auth.uid()) and not (id = any ((select app_private.my_revoked_assignments())::uuid[])))
                  or workspace_id = any ((select app_private.my_project_wide_workspaces('view'))::uuid[])
                  or id = any ((select app_private.my_viewable_assignments())::uuid[])
                  or (project_visibility = 'tender_workspace'
                      and workspace_id = any ((select app_private.my_preconstruction_workspaces())::uuid[])))));

create or replace function public.has_project_access(p_project_id uuid, p_workspace_id uuid, p_flag text default 'view')
returns boolean
language plpgsql stable security definer
set search_path = ''
as $$
begin
  return exists (
           select 1 from public.workspace_members m
           where m.workspace_id = p_workspace_id and m.user_id = auth.uid() and public.app_is_active_status(m.status))
     and (exists (
           select 1 from public.workspace_members m
           where m.workspace_id = p_workspace_id and m.user_id = auth.uid() and public.app_is_active_status(m.status)
             and (public.app_is_admin_role(m.company_role, m.role) or m.can_manage_users or m.can_assign_projects
                  or (p_flag = 'view'
                      and m.access_role in ('director', 'senior_manager', 'account_manager', 'contracts_manager'))))
          or exists (
           select 1
           from public.project_assignments a
           where a.project_id = p_project_id and a.workspace_id = p_workspace_id
             and a.revoked_at is null and a.can_view
             and (a.user_id = auth.uid()
                  or exists (select 1 from public.workspace_members o where o.id = a.member_id and o.user_id = auth.uid()))
             and (case p_flag
                    when 'view' then true
                    when 'edit' then a.can_edit
                    when 'view_commercial' then a.can_view_commercial
                    when 'update_programme' then a.can_update_programme
                    when 'manage_variations' then a.can_manage_variations
                    when 'manage_delays' then a.can_manage_delays
                    when 'assign_users' then a.can_assign_users
                    when 'generate_reports' then a.can_generate_reports
                    when 'send_client_links' then a.can_send_client_links
                    else false
                  end))
          or (p_flag not in ('view_commercial', 'assign_users')
              and exists (select 1 from public.projects p
                          where p.id = p_project_id and p.workspace_id = p_workspace_id
                            and p.project_visibility = 'tender_workspace')
              and public.can_manage_preconstruction(p_workspace_id)));
end
$$;

-- Procedures over a tender's planning project. Each locks the tender and refuses anyone who is
-- not a preconstruction member of its workspace.
create or replace function app_private.lock_tender_for_preconstruction(p_tender_id uuid)
returns public.intelligence_tenders
language plpgsql security definer
set search_path = ''
as $$
declare
  t public.intelligence_tenders;
begin
  select * into t from public.intelligence_tenders where id = p_tender_id for update;
  if not found or not public.can_manage_preconstruction(t.workspace_id) then
    raise exception 'Only preconstruction members of the tender''s workspace can do this.' using errcode = '42501';
  end if;
  return t;
end;
$$;
revoke all on function app_private.lock_tender_for_preconstruction(uuid) from public, anon, authenticated;

create or replace function public.ensure_tender_planning_workspace(p_tender_id uuid) returns uuid
language plpgsql security definer
set search_path = ''
as $$
declare
  t public.intelligence_tenders := app_private.lock_tender_for_preconstruction(p_tender_id);
  planning_id uuid := t.planning_project_id;
begin
  if planning_id is null then
    planning_id := app_private.create_tender_planning_project(
      t.workspace_id, t.tender_name, t.client_name, t.site_address, t.proposed_start_date, t.proposed_handover_date);
    update public.intelligence_tenders set planning_project_id = planning_id where id = t.id;
  end if;
  return planning_id;
end;
$$;

create or replace function public.sync_tender_planning_workspace(p_tender_id uuid) returns void
language plpgsql security definer
set search_path = ''
as $$
declare
  t public.intelligence_tenders := app_private.lock_tender_for_preconstruction(p_tender_id);
begin
  update public.projects p
     set project_name = coalesce(nullif(btrim(t.tender_name), ''), 'Untitled tender'),
         client_name = t.client_name,
         site_address = t.site_address,
         project_start_date = t.proposed_start_date,
         proposed_handover_date = t.proposed_handover_date,
         updated_at = now()
   where p.id = t.planning_project_id and p.project_visibility = 'tender_workspace';
end;
$$;

create or replace function public.promote_tender_planning_workspace(p_tender_id uuid) returns uuid
language plpgsql security definer
set search_path = ''
as $$
declare
  planning_id uuid := public.ensure_tender_planning_workspace(p_tender_id);
  t public.intelligence_tenders;
begin
  select * into t from public.intelligence_tenders where id = p_tender_id;
  update public.projects p
     set project_visibility = 'delivery',
         project_manager_name = coalesce(nullif(btrim(t.proposed_project_manager), ''), p.project_manager_name),
         project_start_date = coalesce(t.proposed_start_date, p.project_start_date),
         proposed_handover_date = coalesce(t.proposed_handover_date, p.proposed_handover_date),
         updated_at = now()
   where p.id = planning_id;
  update public.intelligence_tenders set won_project_id = planning_id where id = t.id;
  return planning_id;
end;
$$;

-- The award baseline: the planning project's programme state, its task rows and its labour model
-- as they stand, captured by the database for the caller. A later capture replaces the row; a
-- tender without a planning project captures nothing.
create or replace function public.capture_tender_award_baseline(p_tender_id uuid) returns void
language plpgsql security definer
set search_path = ''
as $$
declare
  t public.intelligence_tenders := app_private.lock_tender_for_preconstruction(p_tender_id);
  state jsonb;
  tasks jsonb;
  labour jsonb;
begin
  if t.planning_project_id is null then
    return;
  end if;
  select s.state_json into state from public.programme_states s where s.project_id = t.planning_project_id;
  select coalesce(jsonb_agg(to_jsonb(pt) order by pt.section_order nulls last, pt.start_date nulls last, pt.created_at,
                            pt.id), '[]'::jsonb)
    into tasks from public.programme_tasks pt where pt.project_id = t.planning_project_id;
  -- The labour model's table arrives with its own feature; until then there is no model to keep.
  if to_regclass('public.project_labour_models') is not null then
    select l.model_json into labour from public.project_labour_models l where l.project_id = t.planning_project_id
    limit 1;
  end if;
  insert into public.intelligence_tender_award_baselines
    (tender_id, workspace_id, project_id, programme_state, programme_tasks, labour_model, captured_at, captured_by)
  values (t.id, t.workspace_id, t.planning_project_id, state, tasks, labour, now(), auth.uid())
  on conflict (tender_id) do update
    set workspace_id = excluded.workspace_id, project_id = excluded.project_id,
        programme_state = excluded.programme_state, programme_tasks = excluded.programme_tasks,
        labour_model = excluded.labour_model, captured_at = excluded.captured_at, captured_by = excluded.captured_by;
end;
$$;

-- Margins of the tenders the caller may read, for callers with commercial access to each.
create or replace function public.tender_margins(p_tender_ids uuid[])
returns table (tender_id uuid, tender_margin numeric)
language sql stable security definer
set search_path = ''
as $$
  select t.id, t.tender_margin
  from public.intelligence_tenders t
  where t.id = any (p_tender_ids)
    and app_private.can_read_tender(t.workspace_id, t.planning_project_id, t.won_project_id)
    and app_private.can_see_tender_margin(t.workspace_id, t.planning_project_id)
$$;

revoke all on function public.ensure_tender_planning_workspace(uuid), public.sync_tender_planning_workspace(uuid),
  public.promote_tender_planning_workspace(uuid), public.capture_tender_award_baseline(uuid),
  public.tender_margins(uuid[]) from public, anon;
grant execute on function public.ensure_tender_planning_workspace(uuid), public.sync_tender_planning_workspace(uuid),
  public.promote_tender_planning_workspace(uuid), public.capture_tender_award_baseline(uuid),
  public.tender_margins(uuid[]) to authenticated, service_role;
