-- Access helpers: every policy of this and later migrations asks these, so that the rules of who
-- is a member, an administrator or assigned to a project are written once. They run as their
-- owner (they read membership rows the caller may not see) and only ever answer for auth.uid().

-- Role texts are read like the application reads them: trimmed, lower-cased, "-" and runs of
-- white space turned into "_".
create or replace function public.app_normalise_role(p_text text) returns text
language sql immutable parallel safe
set search_path = ''
as $$
  select regexp_replace(replace(lower(regexp_replace(coalesce(p_text, ''), '^\s+|\s+$', '', 'g')), '-', '_'),
                        '\s+', '_', 'g')
$$;

create or replace function public.app_is_admin_role(p_company_role text, p_role text) returns boolean
language sql immutable parallel safe
set search_path = ''
as $$
  select public.app_normalise_role(p_company_role) in ('company_admin', 'admin', 'administrator', 'owner', 'director')
      or public.app_normalise_role(p_role) in ('owner', 'admin', 'company_admin', 'administrator', 'director')
$$;

create or replace function public.app_is_manager_role(p_company_role text, p_role text) returns boolean
language sql immutable parallel safe
set search_path = ''
as $$
  select public.app_is_admin_role(p_company_role, p_role)
      or public.app_normalise_role(p_company_role) in (
           'manager', 'project_manager', 'senior_manager', 'contracts_manager', 'account_manager',
           'commercial_manager', 'operations_manager', 'head_of_operations', 'preconstruction_manager',
           'preconstruction', 'head_of_preconstruction', 'head_of_commercial')
$$;

create or replace function public.app_is_active_status(p_status text) returns boolean
language sql immutable parallel safe
set search_path = ''
as $$ select public.app_normalise_role(p_status) = 'active' $$;

create or replace function public.app_is_removed_status(p_status text) returns boolean
language sql immutable parallel safe
set search_path = ''
as $$ select lower(regexp_replace(coalesce(p_status, ''), '^\s+|\s+$', '', 'g')) = 'removed' $$;

-- True when the write comes straight from a client (not from a procedure running as its owner,
-- nor from the service role). Guard triggers apply their rules to these writes.
create or replace function public.app_is_client_write() returns boolean
language sql stable
set search_path = ''
as $$ select current_user in ('anon', 'authenticated') $$;

create or replace function public.is_platform_admin() returns boolean
language sql stable security definer
set search_path = ''
as $$
  select auth.uid() is not null
     and exists (select 1 from public.platform_admins a where a.user_id = auth.uid())
$$;

-- Any membership that is not removed (an invited or suspended member still sees the workspace).
create or replace function public.has_workspace_membership(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
      and not public.app_is_removed_status(m.status))
$$;

create or replace function public.is_active_workspace_member(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
      and public.app_is_active_status(m.status))
$$;

-- The caller's best company role among their active memberships: 'company_admin', 'manager',
-- 'user', or null when they are not an active member.
create or replace function public.workspace_company_role(p_workspace_id uuid) returns text
language sql stable security definer
set search_path = ''
as $$
  select case
           when bool_or(public.app_is_admin_role(m.company_role, m.role)) then 'company_admin'
           when bool_or(public.app_is_manager_role(m.company_role, m.role)) then 'manager'
           else 'user'
         end
  from public.workspace_members m
  where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
    and public.app_is_active_status(m.status)
  having count(*) > 0
$$;

create or replace function public.is_company_admin(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$ select coalesce(public.workspace_company_role(p_workspace_id) = 'company_admin', false) $$;

-- Administrators, and members trusted with the company's users.
create or replace function public.can_manage_workspace_users(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
      and public.app_is_active_status(m.status)
      and (public.app_is_admin_role(m.company_role, m.role) or m.can_manage_users))
$$;

-- Administrators and members who may hand out projects of the company.
create or replace function public.can_allocate_workspace_projects(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
      and public.app_is_active_status(m.status)
      and (public.app_is_admin_role(m.company_role, m.role) or m.can_manage_users or m.can_assign_projects))
$$;

-- Members who see every project of the company (allocators and senior job roles).
create or replace function public.can_see_workspace_portfolio(p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
    select 1 from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
      and public.app_is_active_status(m.status)
      and (public.app_is_admin_role(m.company_role, m.role) or m.can_manage_users or m.can_assign_projects
           or m.access_role in ('director', 'senior_manager', 'account_manager', 'contracts_manager')))
$$;

-- True when the row's member or user id is the caller's own.
create or replace function public.is_own_assignee(p_member_id uuid, p_user_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select auth.uid() is not null and (
    p_user_id = auth.uid()
    or exists (select 1 from public.workspace_members m where m.id = p_member_id and m.user_id = auth.uid()))
$$;

-- Project access for the caller, with the assignment flags: p_flag is 'view', 'edit',
-- 'view_commercial', 'update_programme', 'manage_variations', 'manage_delays', 'assign_users',
-- 'generate_reports' or 'send_client_links'. Allocators hold every flag on every project of
-- their company; portfolio viewers may view every project; everyone else needs a live, viewable
-- assignment carrying the flag. The workspace comes from the project row so that the rule also
-- holds while that row is being written.
create or replace function public.has_project_access(p_project_id uuid, p_workspace_id uuid, p_flag text default 'view')
returns boolean
language sql stable security definer
set search_path = ''
as $$
  select public.is_active_workspace_member(p_workspace_id) and (
    public.can_allocate_workspace_projects(p_workspace_id)
    or (p_flag = 'view' and public.can_see_workspace_portfolio(p_workspace_id))
    or exists (
      select 1
      from public.project_assignments a
      where a.project_id = p_project_id and a.workspace_id = p_workspace_id
        and a.revoked_at is null and a.can_view
        and public.is_own_assignee(a.member_id, a.user_id)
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
             end)))
$$;

-- The creator of a project keeps access to it (the database assigns them at creation) until that
-- assignment is revoked.
create or replace function public.is_project_creator_with_access(p_project_id uuid, p_created_by uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select auth.uid() is not null and p_created_by = auth.uid()
     and not exists (select 1 from public.project_assignments a
                     where a.project_id = p_project_id and a.revoked_at is not null
                       and public.is_own_assignee(a.member_id, a.user_id))
$$;

-- Project access when only the project id is known (for later tables keyed by project).
create or replace function public.can_access_project(p_project_id uuid, p_flag text default 'view') returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((select public.has_project_access(p.id, p.workspace_id, p_flag)
                   from public.projects p where p.id = p_project_id), false)
$$;

revoke all on function public.app_is_client_write() from public;
grant execute on function public.app_is_client_write() to anon, authenticated, service_role;
