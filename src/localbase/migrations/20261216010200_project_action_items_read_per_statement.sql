-- Reading project records is decided once per statement, as for projects: the caller's active
-- companies, the companies where every project is open to them, and the projects they hold a live
-- viewable assignment to. A record's company is always its project's (the stamp trigger sets it).
drop policy if exists project_action_items_select on public.project_action_items;
create policy project_action_items_select on public.project_action_items for select to authenticated
  using (workspace_id = any ((select app_private.my_active_workspaces())::uuid[])
         and (workspace_id = any ((select app_private.my_project_wide_workspaces('view'))::uuid[])
              or project_id = any ((select app_private.my_viewable_assignments())::uuid[])));
