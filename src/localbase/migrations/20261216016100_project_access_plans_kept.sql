-- The project access checks of the write policies run for every row a write touches. As SQL
-- functions with settings of their own they were planned anew on every call; the same queries in
-- PL/pgSQL keep their plans for the session. The rules are unchanged.
create or replace function public.is_active_workspace_member(p_workspace_id uuid) returns boolean
language plpgsql stable security definer
set search_path = ''
as $$
begin
  return exists (
    select 1 from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = auth.uid()
      and public.app_is_active_status(m.status));
end
$$;

create or replace function public.is_project_creator_with_access(p_project_id uuid, p_created_by uuid)
returns boolean
language plpgsql stable security definer
set search_path = ''
as $$
begin
  return auth.uid() is not null and p_created_by = auth.uid()
     and not exists (select 1 from public.project_assignments a
                     where a.project_id = p_project_id and a.revoked_at is not null
                       and public.is_own_assignee(a.member_id, a.user_id));
end
$$;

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
                  end)));
end
$$;
