-- Deleting a project is a company administrator's decision and takes everything of the project
-- with it in one transaction: rows of every table keyed by the project, its project-scoped
-- settings and its stored file rows. Clients cannot delete project rows directly any more.
drop policy if exists projects_delete on public.projects;
create policy projects_delete on public.projects for delete
  using (public.is_company_admin(workspace_id));
revoke delete on public.projects from anon, authenticated;

create or replace function public.delete_project(p_project_id uuid) returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  project public.projects%rowtype;
  keyed record;
begin
  select * into project from public.projects p where p.id = p_project_id for update;
  if not found or auth.uid() is null or not public.is_company_admin(project.workspace_id) then
    raise exception 'Only a company administrator can delete a project.' using errcode = '42501';
  end if;
  -- Every table of the application that names the project in a project_id column.
  for keyed in
    select c.table_name, c.data_type
    from information_schema.columns c
    join information_schema.tables t on t.table_schema = c.table_schema and t.table_name = c.table_name
    where c.table_schema = 'public' and c.column_name = 'project_id' and t.table_type = 'BASE TABLE'
      and c.table_name <> 'projects'
  loop
    if keyed.data_type = 'uuid' then
      execute format('delete from public.%I where project_id = $1', keyed.table_name) using project.id;
    else
      execute format('delete from public.%I where project_id::text = $1', keyed.table_name) using project.id::text;
    end if;
  end loop;
  delete from public.app_settings s where s.id like 'project:' || project.id::text || ':%';
  delete from storage.objects o where project.id::text = any (o.path_tokens);
  delete from public.projects p where p.id = project.id;
  return jsonb_build_object('id', project.id, 'deleted', true);
end;
$$;
revoke all on function public.delete_project(uuid) from public, anon;
grant execute on function public.delete_project(uuid) to authenticated, service_role;
