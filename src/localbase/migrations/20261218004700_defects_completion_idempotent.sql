-- Completing a project from its defects workflow, asked again, finds it done: a caller whose answer
-- was lost retries and learns that the completion stands, and of two completing at once the first
-- wins while the second is told so, with the workflow as stored. Otherwise as before: the document
-- is checked, stored as the project's workflow and the project completed, in one transaction.
create or replace function public.complete_project_defects_workflow(p_project_id uuid, p_workflow jsonb)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  project public.projects%rowtype;
  problem text;
  doc jsonb := p_workflow;
  row_id text;
  stored jsonb;
begin
  -- Locks the project: completions of one project run one after another.
  project := app_private.editable_project(p_project_id);
  row_id := 'project:' || project.id::text || ':defects_workflow';
  if project.status = 'Completed' then
    select s.value into stored from public.app_settings s where s.id = row_id;
    if stored is not null and jsonb_typeof(stored) = 'string' then
      stored := (stored #>> '{}')::jsonb;
    end if;
    if app_private.workflow_completion_problem(stored) is null then
      return jsonb_build_object('id', project.id, 'status', 'Completed', 'workflow', stored);
    end if;
  end if;
  problem := app_private.workflow_completion_problem(p_workflow);
  if problem is not null then
    raise exception '%', problem using errcode = '23514';
  end if;
  if jsonb_typeof(doc) = 'string' then
    doc := (doc #>> '{}')::jsonb;
  end if;
  insert into public.app_settings (id, value, updated_at)
  values (row_id, doc, now())
  on conflict (id) do update set value = excluded.value, updated_at = excluded.updated_at;
  if project.status is distinct from 'Completed' then
    update public.projects set status = 'Completed', status_changed_at = now() where id = project.id;
  end if;
  return jsonb_build_object('id', project.id, 'status', 'Completed', 'workflow', doc);
end;
$$;
revoke all on function public.complete_project_defects_workflow(uuid, jsonb) from public, anon;
grant execute on function public.complete_project_defects_workflow(uuid, jsonb) to authenticated, service_role;
