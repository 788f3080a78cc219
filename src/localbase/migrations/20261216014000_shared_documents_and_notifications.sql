-- The shared per-project documents beside the programme (progress report draft, delay and
-- extension-of-time record) and the users' in-app notifications.
--
-- Shared documents are saved whole under an optimistic check: a writer updates the row only where
-- "updated_at" still equals the text it read. The server stamps every change, so the check always
-- compares the server's own clock.

-- Who may change a project document of the given right: members holding that right on the
-- project, and members who may see the project with manager rights in its company.
create or replace function app_private.can_write_project_document(p_project_id uuid, p_flag text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select public.has_project_access(p.id, p.workspace_id, p_flag)
        or (public.has_project_access(p.id, p.workspace_id, 'view')
            and exists (select 1 from public.workspace_members m
                        where m.workspace_id = p.workspace_id and m.user_id = auth.uid()
                          and public.app_is_active_status(m.status)
                          and public.app_is_manager_role(m.company_role, m.role)))
    from public.projects p where p.id = p_project_id), false)
$$;
revoke all on function app_private.can_write_project_document(uuid, text) from public, anon;
grant execute on function app_private.can_write_project_document(uuid, text) to authenticated, service_role;

create table if not exists public.progress_report_drafts (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null unique references public.projects (id) on delete cascade,
  draft_json jsonb not null,
  updated_at timestamptz not null default now()
);

create table if not exists public.delay_eot_states (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null unique references public.projects (id) on delete cascade,
  state_json jsonb not null,
  updated_at timestamptz not null default now()
);

create trigger progress_report_drafts_set_updated_at before insert or update on public.progress_report_drafts
  for each row execute function public.set_updated_at();
create trigger delay_eot_states_set_updated_at before insert or update on public.delay_eot_states
  for each row execute function public.set_updated_at();
-- The defects workflow lives in app_settings rows; their revisions are the server's too.
drop trigger if exists app_settings_set_updated_at on public.app_settings;
create trigger app_settings_set_updated_at before insert or update on public.app_settings
  for each row execute function public.set_updated_at();

alter table public.progress_report_drafts enable row level security;
alter table public.delay_eot_states enable row level security;

create policy progress_report_drafts_select on public.progress_report_drafts for select
  using (public.can_access_project(project_id, 'view'));
create policy progress_report_drafts_insert on public.progress_report_drafts for insert
  with check ((select app_private.can_write_project_document(project_id, 'generate_reports')));
create policy progress_report_drafts_update on public.progress_report_drafts for update
  using ((select app_private.can_write_project_document(project_id, 'generate_reports')))
  with check ((select app_private.can_write_project_document(project_id, 'generate_reports')));

create policy delay_eot_states_select on public.delay_eot_states for select
  using (public.can_access_project(project_id, 'view'));
create policy delay_eot_states_insert on public.delay_eot_states for insert
  with check ((select app_private.can_write_project_document(project_id, 'manage_delays')));
create policy delay_eot_states_update on public.delay_eot_states for update
  using ((select app_private.can_write_project_document(project_id, 'manage_delays')))
  with check ((select app_private.can_write_project_document(project_id, 'manage_delays')));

revoke all on public.progress_report_drafts, public.delay_eot_states from anon;
revoke delete, truncate, references, trigger on public.progress_report_drafts, public.delay_eot_states
  from authenticated;

-- In-app notifications. Rows are created by the backend (service role, or procedures of later
-- areas); a user reads only their own and marks them read only through read_user_notification.
create table if not exists public.user_notifications (
  id uuid primary key default gen_random_uuid(),
  recipient_id uuid not null references auth.users (id) on delete cascade,
  workspace_id uuid references public.workspaces (id) on delete cascade,
  kind text not null default 'team_plan',
  title text not null,
  body text not null default '',
  week_start date,
  created_at timestamptz not null default now(),
  read_at timestamptz
);
create index if not exists user_notifications_recipient_idx
  on public.user_notifications (recipient_id, created_at desc);
create index if not exists user_notifications_unread_idx
  on public.user_notifications (recipient_id) where read_at is null;

alter table public.user_notifications enable row level security;
create policy user_notifications_select on public.user_notifications for select
  using (recipient_id = (select auth.uid()));

revoke all on public.user_notifications from anon;
revoke insert, update, delete, truncate, references, trigger on public.user_notifications from authenticated;
grant select on public.user_notifications to authenticated;

-- Marks one of the caller's notifications read (p_id given) or all of them (no p_id). Another
-- user's notification is never touched. Answers how many were marked.
create or replace function public.read_user_notification(p_id uuid default null) returns integer
language plpgsql security definer
set search_path = ''
as $$
declare
  marked integer;
begin
  if auth.uid() is null then
    raise exception 'Sign in to read notifications.' using errcode = '42501';
  end if;
  update public.user_notifications
     set read_at = now()
   where recipient_id = auth.uid() and read_at is null and (p_id is null or id = p_id);
  get diagnostics marked = row_count;
  return marked;
end;
$$;
revoke all on function public.read_user_notification(uuid) from public, anon;
grant execute on function public.read_user_notification(uuid) to authenticated, service_role;
