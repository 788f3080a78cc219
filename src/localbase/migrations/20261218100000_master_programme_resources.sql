-- The company master programme's own data: annual leave of the resource roles, dated site-manager
-- cover of projects and the company's custom resource columns with one value per project. Who may
-- change it: programme editors (company managers and administrators, legacy administrator roles
-- included, and members trusted with the programme) edit the master programme; company managers
-- and administrators manage the resource plan (leave).

create or replace function public.can_edit_master_programme(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
      and public.app_is_active_status(m.status)
      and (public.app_is_admin_role(m.company_role, m.role)
           or public.app_normalise_role(m.company_role) = 'manager'
           or m.can_manage_programme))
$$;

create or replace function public.can_manage_resource_plan(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
      and public.app_is_active_status(m.status)
      and (public.app_is_admin_role(m.company_role, m.role)
           or public.app_normalise_role(m.company_role) = 'manager'))
$$;

revoke all on function public.can_edit_master_programme(uuid) from public, anon;
grant execute on function public.can_edit_master_programme(uuid) to authenticated, service_role;
revoke all on function public.can_manage_resource_plan(uuid) from public, anon;
grant execute on function public.can_manage_resource_plan(uuid) to authenticated, service_role;

-- Annual leave, one row per period; a person is matched by name, without regard to case.
create table public.workspace_resource_leave (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  role_key text not null check (role_key in ('allocatedManager', 'projectManager', 'quantitySurveyor',
                                             'siteManager', 'siteOperative', 'siteOperativeSick',
                                             'siteManagerSick')),
  person_name text not null check (btrim(person_name) <> ''),
  start_date date not null,
  end_date date not null,
  cover_person_name text,
  created_at timestamptz not null default now()
);
create index workspace_resource_leave_person_idx
  on public.workspace_resource_leave (workspace_id, role_key, lower(person_name));

alter table public.workspace_resource_leave enable row level security;
create policy workspace_resource_leave_select on public.workspace_resource_leave for select
  using (public.is_active_workspace_member(workspace_id));
create policy workspace_resource_leave_insert on public.workspace_resource_leave for insert
  with check (public.can_manage_resource_plan(workspace_id));
create policy workspace_resource_leave_delete on public.workspace_resource_leave for delete
  using (public.can_manage_resource_plan(workspace_id));
revoke all on public.workspace_resource_leave from anon;
revoke update, truncate, references, trigger on public.workspace_resource_leave from authenticated;

-- Replaces every period of one person in one role in one transaction: a bad period replaces nothing.
create or replace function public.replace_resource_leave(p_workspace_id uuid, p_role_key text, p_person_name text,
                                                         p_periods jsonb)
returns void
language plpgsql security definer
set search_path = ''
as $$
begin
  if p_workspace_id is null or not public.can_manage_resource_plan(p_workspace_id) then
    raise exception 'You do not have permission to change annual leave.' using errcode = '42501';
  end if;
  if p_periods is not null and jsonb_typeof(p_periods) <> 'array' then
    raise exception 'The leave periods must be a list.' using errcode = '22023';
  end if;
  delete from public.workspace_resource_leave l
  where l.workspace_id = p_workspace_id and l.role_key = p_role_key
    and lower(l.person_name) = lower(p_person_name);
  insert into public.workspace_resource_leave (workspace_id, role_key, person_name, start_date, end_date,
                                               cover_person_name)
  select p_workspace_id, p_role_key, p_person_name, (e ->> 'start_date')::date, (e ->> 'end_date')::date,
         nullif(btrim(e ->> 'cover_person_name'), '')
  from jsonb_array_elements(coalesce(p_periods, '[]'::jsonb)) as e;
end;
$$;
revoke all on function public.replace_resource_leave(uuid, text, text, jsonb) from public, anon;
grant execute on function public.replace_resource_leave(uuid, text, text, jsonb) to authenticated, service_role;

-- Site-manager cover of a project; the workspace is always the project's.
create table public.project_site_manager_cover (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  project_id uuid not null references public.projects (id) on delete cascade,
  manager_name text not null check (btrim(manager_name) <> ''),
  start_date date not null,
  end_date date not null,
  created_at timestamptz not null default now()
);
create index project_site_manager_cover_workspace_idx on public.project_site_manager_cover (workspace_id, project_id);

create or replace function public.project_site_manager_cover_workspace() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  select p.workspace_id into new.workspace_id from public.projects p where p.id = new.project_id;
  return new;
end;
$$;
create trigger project_site_manager_cover_workspace before insert or update on public.project_site_manager_cover
  for each row execute function public.project_site_manager_cover_workspace();

alter table public.project_site_manager_cover enable row level security;
create policy project_site_manager_cover_select on public.project_site_manager_cover for select
  using (public.is_active_workspace_member(workspace_id));
create policy project_site_manager_cover_insert on public.project_site_manager_cover for insert
  with check (public.can_edit_master_programme(workspace_id));
create policy project_site_manager_cover_update on public.project_site_manager_cover for update
  using (public.can_edit_master_programme(workspace_id))
  with check (public.can_edit_master_programme(workspace_id));
create policy project_site_manager_cover_delete on public.project_site_manager_cover for delete
  using (public.can_edit_master_programme(workspace_id));
revoke all on public.project_site_manager_cover from anon;
revoke truncate, references, trigger on public.project_site_manager_cover from authenticated;

create or replace function public.replace_project_site_manager_cover(p_project_id uuid, p_periods jsonb)
returns void
language plpgsql security definer
set search_path = ''
as $$
declare
  ws uuid;
begin
  select p.workspace_id into ws from public.projects p where p.id = p_project_id;
  if ws is null or not public.can_edit_master_programme(ws) then
    raise exception 'You do not have permission to change site manager cover.' using errcode = '42501';
  end if;
  if p_periods is not null and jsonb_typeof(p_periods) <> 'array' then
    raise exception 'The cover periods must be a list.' using errcode = '22023';
  end if;
  delete from public.project_site_manager_cover c where c.project_id = p_project_id;
  insert into public.project_site_manager_cover (workspace_id, project_id, manager_name, start_date, end_date)
  select ws, p_project_id, btrim(e ->> 'manager_name'), (e ->> 'start_date')::date, (e ->> 'end_date')::date
  from jsonb_array_elements(coalesce(p_periods, '[]'::jsonb)) as e;
end;
$$;
revoke all on function public.replace_project_site_manager_cover(uuid, jsonb) from public, anon;
grant execute on function public.replace_project_site_manager_cover(uuid, jsonb) to authenticated, service_role;

-- The company's own resource columns and their values per project.
create table public.master_programme_resource_columns (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  name text not null check (btrim(name) <> ''),
  position integer not null default 0,
  created_at timestamptz not null default now()
);
create index master_programme_resource_columns_workspace_idx
  on public.master_programme_resource_columns (workspace_id, position desc, created_at desc);

create table public.master_programme_resource_values (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  column_id uuid not null references public.master_programme_resource_columns (id) on delete cascade,
  project_id uuid not null references public.projects (id) on delete cascade,
  value text,
  updated_at timestamptz not null default now(),
  unique (column_id, project_id)
);
create index master_programme_resource_values_workspace_idx on public.master_programme_resource_values (workspace_id);

-- A value belongs to the workspace of its column, and its project must be of that workspace.
create or replace function public.master_programme_resource_values_guard() returns trigger
language plpgsql security definer
set search_path = ''
as $$
declare
  column_ws uuid;
  project_ws uuid;
begin
  select c.workspace_id into column_ws from public.master_programme_resource_columns c where c.id = new.column_id;
  select p.workspace_id into project_ws from public.projects p where p.id = new.project_id;
  if column_ws is null or project_ws is distinct from column_ws then
    raise exception 'The value''s column and project belong to different workspaces.' using errcode = '42501';
  end if;
  new.workspace_id := column_ws;
  new.updated_at := now();
  return new;
end;
$$;
create trigger master_programme_resource_values_guard before insert or update
  on public.master_programme_resource_values
  for each row execute function public.master_programme_resource_values_guard();

alter table public.master_programme_resource_columns enable row level security;
create policy master_programme_resource_columns_select on public.master_programme_resource_columns for select
  using (public.is_active_workspace_member(workspace_id));
create policy master_programme_resource_columns_insert on public.master_programme_resource_columns for insert
  with check (public.can_edit_master_programme(workspace_id));
create policy master_programme_resource_columns_update on public.master_programme_resource_columns for update
  using (public.can_edit_master_programme(workspace_id))
  with check (public.can_edit_master_programme(workspace_id));
create policy master_programme_resource_columns_delete on public.master_programme_resource_columns for delete
  using (public.can_edit_master_programme(workspace_id));
revoke all on public.master_programme_resource_columns from anon;
revoke truncate, references, trigger on public.master_programme_resource_columns from authenticated;

alter table public.master_programme_resource_values enable row level security;
create policy master_programme_resource_values_select on public.master_programme_resource_values for select
  using (public.is_active_workspace_member(workspace_id));
create policy master_programme_resource_values_insert on public.master_programme_resource_values for insert
  with check (public.can_edit_master_programme(workspace_id));
create policy master_programme_resource_values_update on public.master_programme_resource_values for update
  using (public.can_edit_master_programme(workspace_id))
  with check (public.can_edit_master_programme(workspace_id));
create policy master_programme_resource_values_delete on public.master_programme_resource_values for delete
  using (public.can_edit_master_programme(workspace_id));
revoke all on public.master_programme_resource_values from anon;
revoke truncate, references, trigger on public.master_programme_resource_values from authenticated;

-- The shared leave row "resource-leave-<workspace uuid>": members of that workspace read it, those
-- who manage its resource plan write it; any other "resource-leave-" id belongs to nobody.
create or replace function public.app_settings_allowed(p_id text, p_access text) returns boolean
language plpgsql stable
set search_path = ''
as $$
declare
  scoped uuid;
begin
  if auth.uid() is null then
    return false;
  end if;
  if p_id like 'resource-leave-%' then
    if p_id !~ '^resource-leave-[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$' then
      return false;
    end if;
    scoped := substr(p_id, length('resource-leave-') + 1)::uuid;
    if p_access = 'read' then
      return public.is_active_workspace_member(scoped);
    end if;
    return public.can_manage_resource_plan(scoped);
  end if;
  scoped := public.app_settings_scope_id(p_id, 'workspace');
  if scoped is not null then
    if p_access = 'read' then
      return public.is_active_workspace_member(scoped);
    end if;
    if split_part(p_id, ':', 3) = 'standard_trade_template' then
      return public.can_manage_procurement(scoped);
    end if;
    return public.is_company_admin(scoped);
  end if;
  scoped := public.app_settings_scope_id(p_id, 'project');
  if scoped is not null then
    return public.can_access_project(scoped, case when p_access = 'read' then 'view' else 'edit' end);
  end if;
  scoped := public.app_settings_scope_id(p_id, 'user');
  if scoped is not null then
    return scoped = auth.uid();
  end if;
  if p_id ~ '^(workspace|project|user):' then
    return false;
  end if;
  return p_access = 'read';
end;
$$;
