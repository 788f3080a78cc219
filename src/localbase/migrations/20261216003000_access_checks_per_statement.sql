-- The pure role and status helpers run inside every policy check, once per row. Written as single
-- expressions over built-in functions with no settings of their own, the planner inlines them into
-- the statement (a function with its own search_path never is), so they cost no call at all.
create or replace function public.app_normalise_role(p_text text) returns text
language sql immutable parallel safe
as $$
  select regexp_replace(replace(lower(regexp_replace(coalesce(p_text, ''), '^\s+|\s+$', '', 'g')), '-', '_'),
                        '\s+', '_', 'g')
$$;

create or replace function public.app_is_admin_role(p_company_role text, p_role text) returns boolean
language sql immutable parallel safe
as $$
  select public.app_normalise_role(p_company_role) in ('company_admin', 'admin', 'administrator', 'owner', 'director')
      or public.app_normalise_role(p_role) in ('owner', 'admin', 'company_admin', 'administrator', 'director')
$$;

create or replace function public.app_is_manager_role(p_company_role text, p_role text) returns boolean
language sql immutable parallel safe
as $$
  select public.app_is_admin_role(p_company_role, p_role)
      or public.app_normalise_role(p_company_role) in (
           'manager', 'project_manager', 'senior_manager', 'contracts_manager', 'account_manager',
           'commercial_manager', 'operations_manager', 'head_of_operations', 'preconstruction_manager',
           'preconstruction', 'head_of_preconstruction', 'head_of_commercial')
$$;

create or replace function public.app_is_active_status(p_status text) returns boolean
language sql immutable parallel safe
as $$ select public.app_normalise_role(p_status) = 'active' $$;

create or replace function public.app_is_removed_status(p_status text) returns boolean
language sql immutable parallel safe
as $$ select lower(regexp_replace(coalesce(p_status, ''), '^\s+|\s+$', '', 'g')) = 'removed' $$;


-- The caller's standing, computed once per statement: the read policies below compare each row
-- with these lists (as initplans) instead of calling a helper for every row. They run as their
-- owner, like the helpers, and answer only for auth.uid(); written in PL/pgSQL, their queries are
-- planned once per connection rather than once per statement.
create or replace function app_private.my_workspaces() returns uuid[]
language plpgsql stable security definer
set search_path = ''
as $$
begin
  return (select coalesce(array_agg(m.workspace_id), '{}') from public.workspace_members m
  where m.user_id = auth.uid() and not public.app_is_removed_status(m.status));
end
$$;

create or replace function app_private.my_active_workspaces() returns uuid[]
language plpgsql stable security definer
set search_path = ''
as $$
begin
  return (select coalesce(array_agg(m.workspace_id), '{}') from public.workspace_members m
  where m.user_id = auth.uid() and public.app_is_active_status(m.status));
end
$$;

-- Workspaces where every project is open to the caller for p_flag: allocators hold every flag,
-- portfolio viewers may view.
create or replace function app_private.my_project_wide_workspaces(p_flag text) returns uuid[]
language plpgsql stable security definer
set search_path = ''
as $$
begin
  return (select coalesce(array_agg(m.workspace_id), '{}') from public.workspace_members m
  where m.user_id = auth.uid() and public.app_is_active_status(m.status)
    and (public.app_is_admin_role(m.company_role, m.role) or m.can_manage_users or m.can_assign_projects
         or (p_flag = 'view' and m.access_role in ('director', 'senior_manager', 'account_manager', 'contracts_manager'))));
end
$$;

-- Projects the caller holds a live, viewable assignment to (in the project's own workspace).
create or replace function app_private.my_viewable_assignments() returns uuid[]
language plpgsql stable security definer
set search_path = ''
as $$
begin
  return (select coalesce(array_agg(a.project_id), '{}')
  from public.project_assignments a
  join public.projects p on p.id = a.project_id and p.workspace_id = a.workspace_id
  where a.revoked_at is null and a.can_view
    and (a.user_id = auth.uid() or a.member_id in (select m.id from public.workspace_members m where m.user_id = auth.uid())));
end
$$;

-- Projects whose assignment of the caller was revoked (a creator loses access with it).
create or replace function app_private.my_revoked_assignments() returns uuid[]
language plpgsql stable security definer
set search_path = ''
as $$
begin
  return (select coalesce(array_agg(a.project_id), '{}')
  from public.project_assignments a
  where a.revoked_at is not null
    and (a.user_id = auth.uid() or a.member_id in (select m.id from public.workspace_members m where m.user_id = auth.uid())));
end
$$;

-- Colleagues: the users of the non-removed memberships of the workspaces the caller belongs to.
create or replace function app_private.my_colleagues() returns uuid[]
language plpgsql stable security definer
set search_path = ''
as $$
begin
  return (select coalesce(array_agg(distinct m.user_id), '{}') from public.workspace_members m
  where m.workspace_id = any (app_private.my_workspaces()) and not public.app_is_removed_status(m.status));
end
$$;

revoke all on function app_private.my_workspaces(), app_private.my_active_workspaces(),
  app_private.my_project_wide_workspaces(text), app_private.my_viewable_assignments(),
  app_private.my_revoked_assignments(), app_private.my_colleagues() from public, anon;
grant execute on function app_private.my_workspaces(), app_private.my_active_workspaces(),
  app_private.my_project_wide_workspaces(text), app_private.my_viewable_assignments(),
  app_private.my_revoked_assignments(), app_private.my_colleagues() to authenticated, service_role;

-- The same rules as before, per statement. Only signed-in users are named: the public key never
-- saw a row of these tables (every rule needs auth.uid()).
drop policy if exists workspace_members_select on public.workspace_members;
create policy workspace_members_select on public.workspace_members for select to authenticated
  using (user_id = (select auth.uid())
         or workspace_id = any ((select app_private.my_workspaces())::uuid[])
         or (select public.is_platform_admin()));

drop policy if exists profiles_select on public.profiles;
create policy profiles_select on public.profiles for select to authenticated
  using (id = (select auth.uid())
         or (select public.is_platform_admin())
         or id = any ((select app_private.my_colleagues())::uuid[]));

drop policy if exists projects_select on public.projects;
create policy projects_select on public.projects for select to authenticated
  using ((select public.is_platform_admin())
         or (workspace_id = any ((select app_private.my_active_workspaces())::uuid[])
             and ((created_by = (select auth.uid()) and not (id = any ((select app_private.my_revoked_assignments())::uuid[])))
                  or workspace_id = any ((select app_private.my_project_wide_workspaces('view'))::uuid[])
                  or id = any ((select app_private.my_viewable_assignments())::uuid[]))));

-- Project access for writers and later tables, in one query: the same rules as the helpers it
-- used to call one by one (membership, allocation, portfolio, own assignment).
create or replace function public.has_project_access(p_project_id uuid, p_workspace_id uuid, p_flag text default 'view')
returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (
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
                  end)))
$$;
