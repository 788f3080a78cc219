-- The check that the completion procedures run before changing a project read "is the caller its
-- creator" as unknown for a project nobody created through the app (one made by a procedure or the
-- service), and an unknown let every active member of the company through. Unknown is refused now.
create or replace function app_private.editable_project(p_project_id uuid) returns public.projects
language plpgsql security definer
set search_path = ''
as $$
declare
  project public.projects%rowtype;
begin
  select * into project from public.projects p where p.id = p_project_id for update;
  if not found or auth.uid() is null
     or not coalesce(public.is_active_workspace_member(project.workspace_id)
                     and (coalesce(public.is_project_creator_with_access(project.id, project.created_by), false)
                          or public.has_project_access(project.id, project.workspace_id, 'edit')),
                     false) then
    raise exception 'You do not have permission to change this project.' using errcode = '42501';
  end if;
  return project;
end;
$$;
revoke all on function app_private.editable_project(uuid) from public, anon, authenticated;
