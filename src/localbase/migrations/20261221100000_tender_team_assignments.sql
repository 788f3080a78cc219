-- A tender's pre-construction team: members who may manage pre-construction give colleagues access
-- to a tender's planning project while it is still a tender workspace. They write "assigned_user"
-- rows only, before and after the write, and never the rights to assign others, manage variations
-- or delays, or send client links; manager-scope rows (the creator's among them) stay out of their
-- reach, so a team save cannot demote or revoke them. These policies stand beside the allocators'
-- own (project_assignments_insert / _update), which are left as they are.

create or replace function public.app_is_tender_workspace_project(p_project_id uuid, p_workspace_id uuid)
returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (select 1 from public.projects p
                 where p.id = p_project_id and p.workspace_id = p_workspace_id
                   and p.project_visibility = 'tender_workspace')
$$;
revoke all on function public.app_is_tender_workspace_project(uuid, uuid) from public, anon;
grant execute on function public.app_is_tender_workspace_project(uuid, uuid) to authenticated, service_role;

create policy project_assignments_tender_team_insert on public.project_assignments for insert
  with check (public.can_manage_preconstruction(workspace_id)
              and public.app_is_tender_workspace_project(project_id, workspace_id)
              and assignment_scope = 'assigned_user'
              and not can_assign_users and not can_manage_variations and not can_manage_delays
              and not can_send_client_links);

create policy project_assignments_tender_team_update on public.project_assignments for update
  using (public.can_manage_preconstruction(workspace_id)
         and public.app_is_tender_workspace_project(project_id, workspace_id)
         and assignment_scope = 'assigned_user')
  with check (public.can_manage_preconstruction(workspace_id)
              and public.app_is_tender_workspace_project(project_id, workspace_id)
              and assignment_scope = 'assigned_user'
              and not can_assign_users and not can_manage_variations and not can_manage_delays
              and not can_send_client_links);
