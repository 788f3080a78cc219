-- Programme storage: the programme state document of each project, the programme task rows, the
-- shift of a project's task dates in one transaction, and who may write the company trade template.

-- Who may change a project's programme: members with the programme permission on the project,
-- members who may see the project and hold manager rights (or the company's programme
-- permission), and the company's allocators.
create or replace function public.can_write_programme(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select public.has_project_access(p.id, p.workspace_id, 'update_programme')
        or (public.has_project_access(p.id, p.workspace_id, 'view')
            and exists (select 1 from public.workspace_members m
                        where m.workspace_id = p.workspace_id and m.user_id = auth.uid()
                          and public.app_is_active_status(m.status)
                          and (public.app_is_manager_role(m.company_role, m.role) or m.can_manage_programme)))
    from public.projects p where p.id = p_project_id), false)
$$;

create table if not exists public.programme_states (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null unique references public.projects (id) on delete cascade,
  state_json jsonb not null,
  updated_at timestamptz not null default now()
);

-- The server stamps every change, so a writer's optimistic check compares the server's own time.
create trigger programme_states_set_updated_at before insert or update on public.programme_states
  for each row execute function public.set_updated_at();

alter table public.programme_states enable row level security;

create policy programme_states_select on public.programme_states for select
  using (public.can_access_project(project_id, 'view'));
create policy programme_states_insert on public.programme_states for insert
  with check (public.can_write_programme(project_id));
create policy programme_states_update on public.programme_states for update
  using (public.can_write_programme(project_id)) with check (public.can_write_programme(project_id));
create policy programme_states_delete on public.programme_states for delete
  using (public.can_write_programme(project_id));

create table if not exists public.programme_tasks (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  workspace_id uuid references public.workspaces (id) on delete cascade,
  task_name text not null,
  task_type text not null default 'task',
  planned_progress_percentage integer,
  summary_section text,
  section_order integer,
  trade text,
  bar_color text,
  bar_pattern text,
  start_date date,
  end_date date,
  baseline_start_date date,
  baseline_end_date date,
  segments jsonb not null default '[]'::jsonb,
  predecessor_ids jsonb not null default '[]'::jsonb,
  dependencies jsonb not null default '[]'::jsonb,
  is_critical boolean not null default false,
  progress_percentage integer not null default 0,
  status text not null default 'not_started',
  notes text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index if not exists programme_tasks_project_idx on public.programme_tasks (project_id);

create trigger programme_tasks_set_updated_at before update on public.programme_tasks
  for each row execute function public.set_updated_at();

alter table public.programme_tasks enable row level security;

create policy programme_tasks_select on public.programme_tasks for select
  using (public.can_access_project(project_id, 'view'));
create policy programme_tasks_insert on public.programme_tasks for insert
  with check (public.can_write_programme(project_id));
create policy programme_tasks_update on public.programme_tasks for update
  using (public.can_write_programme(project_id)) with check (public.can_write_programme(project_id));
create policy programme_tasks_delete on public.programme_tasks for delete
  using (public.can_write_programme(project_id));

revoke all on public.programme_states, public.programme_tasks from anon;
revoke truncate, references, trigger on public.programme_states, public.programme_tasks from authenticated;

-- Moves every dated column of a project's task rows by whole calendar days in one statement, so a
-- failure leaves no half-shifted programme. Answers how many rows moved.
create or replace function public.shift_programme_task_dates(p_project_id uuid, p_days integer) returns integer
language plpgsql
set search_path = ''
as $$
declare
  moved integer;
begin
  if p_project_id is null or p_days is null then
    raise exception 'A project and a number of days are required.' using errcode = '22023';
  end if;
  if p_days = 0 then
    return 0;
  end if;
  if not public.can_write_programme(p_project_id) then
    raise exception 'You do not have permission to change this programme.' using errcode = '42501';
  end if;
  update public.programme_tasks
     set start_date = start_date + p_days,
         end_date = end_date + p_days,
         baseline_start_date = baseline_start_date + p_days,
         baseline_end_date = baseline_end_date + p_days
   where project_id = p_project_id;
  get diagnostics moved = row_count;
  return moved;
end;
$$;

revoke all on function public.can_write_programme(uuid) from public, anon;
revoke all on function public.shift_programme_task_dates(uuid, integer) from public, anon;
grant execute on function public.can_write_programme(uuid) to authenticated, service_role;
grant execute on function public.shift_programme_task_dates(uuid, integer) to authenticated, service_role;
