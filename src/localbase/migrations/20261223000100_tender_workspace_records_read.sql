-- A tender's planning project is open to the workspace's pre-construction members for everything
-- but commercial figures and assigning others (has_project_access), yet the per-statement read
-- policy of project records left that rule out: they could add a record there (its general-
-- arrangement plans, say) but not read it back, nor see the plans already there. This policy reads
-- them in, beside the existing one, with the caller's tender workspace projects taken once per
-- statement.
create or replace function app_private.my_tender_workspace_projects() returns uuid[]
language plpgsql stable security definer
set search_path = ''
as $$
begin
  return (select coalesce(array_agg(p.id), '{}')
  from public.projects p
  where p.project_visibility = 'tender_workspace'
    and p.workspace_id = any (app_private.my_active_workspaces()::uuid[])
    and public.can_manage_preconstruction(p.workspace_id));
end
$$;
revoke all on function app_private.my_tender_workspace_projects() from public, anon;
grant execute on function app_private.my_tender_workspace_projects() to authenticated, service_role;

create policy project_action_items_select_tender_workspace on public.project_action_items for select to authenticated
  using (project_id = any ((select app_private.my_tender_workspace_projects())::uuid[]));
