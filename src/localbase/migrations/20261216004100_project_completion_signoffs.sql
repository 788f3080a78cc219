-- Verbal completion sign-offs: written only by complete_project_with_verbal_signoff, read by the
-- members who may see the project. Each carries the request id of the dialog that recorded it, so
-- a repeated request records nothing twice.
create table public.project_completion_signoffs (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  request_id uuid not null,
  client_name text not null,
  client_comment text not null,
  method text not null default 'verbal',
  recorded_by uuid references auth.users (id) on delete set null,
  recorded_by_name text,
  recorded_at timestamptz not null default now(),
  constraint project_completion_signoffs_request_key unique (request_id)
);
create index project_completion_signoffs_project_idx
  on public.project_completion_signoffs (project_id, recorded_at desc);

alter table public.project_completion_signoffs enable row level security;
create policy project_completion_signoffs_select on public.project_completion_signoffs for select
  using (public.is_platform_admin() or public.has_project_access(project_id, workspace_id, 'view')
         or exists (select 1 from public.projects p
                    where p.id = project_id and public.is_active_workspace_member(p.workspace_id)
                      and public.is_project_creator_with_access(p.id, p.created_by)));
revoke all on public.project_completion_signoffs from anon, authenticated;
grant select on public.project_completion_signoffs to authenticated;

-- What keeps a defects workflow document from completing a project, or null: it must be at the
-- completed stage with at least one hand-over document.
create or replace function app_private.workflow_completion_problem(p_workflow jsonb) returns text
language plpgsql immutable
set search_path = ''
as $$
declare
  doc jsonb := p_workflow;
  documents integer := 0;
begin
  if doc is not null and jsonb_typeof(doc) = 'string' then
    begin
      doc := (doc #>> '{}')::jsonb;
    exception when others then
      doc := null;
    end;
  end if;
  if doc is null or jsonb_typeof(doc) <> 'object' then
    return 'The defects workflow could not be read. Refresh and try again.';
  end if;
  if jsonb_typeof(doc -> 'handoverDocuments') = 'array' then
    documents := jsonb_array_length(doc -> 'handoverDocuments');
  elsif jsonb_typeof(doc -> 'completionEvidence') = 'object' then
    documents := 1;
  end if;
  if lower(btrim(coalesce(doc ->> 'stage', ''))) <> 'completed' or documents = 0 then
    return 'Complete the defects workflow and record the hand-over documents before completing this project.';
  end if;
  return null;
end;
$$;
revoke all on function app_private.workflow_completion_problem(jsonb) from public, anon;
grant execute on function app_private.workflow_completion_problem(jsonb) to authenticated, service_role;

-- The caller may change the project: an active member who created it (and keeps access) or holds
-- an edit assignment. Answers the locked row; refuses with 42501 otherwise.
create or replace function app_private.editable_project(p_project_id uuid) returns public.projects
language plpgsql security definer
set search_path = ''
as $$
declare
  project public.projects%rowtype;
begin
  select * into project from public.projects p where p.id = p_project_id for update;
  if not found or auth.uid() is null
     or not (public.is_active_workspace_member(project.workspace_id)
             and (public.is_project_creator_with_access(project.id, project.created_by)
                  or public.has_project_access(project.id, project.workspace_id, 'edit'))) then
    raise exception 'You do not have permission to change this project.' using errcode = '42501';
  end if;
  return project;
end;
$$;
revoke all on function app_private.editable_project(uuid) from public, anon, authenticated;

-- Checks a defects workflow document that is about to complete a project; refuses with 23514 and
-- the reason when it may not, answers the project id and true when it may.
create or replace function public.validate_project_completion(p_project_id uuid, p_workflow jsonb) returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  project public.projects%rowtype;
  problem text;
begin
  project := app_private.editable_project(p_project_id);
  problem := app_private.workflow_completion_problem(p_workflow);
  if problem is not null then
    raise exception '%', problem using errcode = '23514';
  end if;
  return jsonb_build_object('id', project.id, 'valid', true);
end;
$$;

-- Completes a project on the client's verbal approval and keeps the sign-off. A request id that
-- was already recorded for this project completes nothing twice and answers as the first time.
create or replace function public.complete_project_with_verbal_signoff(
  p_project_id uuid, p_client_name text, p_client_comment text, p_request_id uuid)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  project public.projects%rowtype;
  earlier public.project_completion_signoffs%rowtype;
  client_name text := btrim(coalesce(p_client_name, ''));
  client_comment text := btrim(coalesce(p_client_comment, ''));
  recorder text;
  recorded uuid;
begin
  if p_request_id is null then
    raise exception 'The sign-off request has no id.' using errcode = '22023';
  end if;
  project := app_private.editable_project(p_project_id);
  select * into earlier from public.project_completion_signoffs s where s.request_id = p_request_id;
  if found then
    if earlier.project_id <> p_project_id then
      raise exception 'This sign-off request belongs to another project.' using errcode = '22023';
    end if;
    return jsonb_build_object('id', project.id, 'status', project.status);
  end if;
  if char_length(client_name) < 2 then
    raise exception 'Enter the client name.' using errcode = '22023';
  end if;
  if char_length(client_comment) < 3 then
    raise exception 'Describe the verbal approval.' using errcode = '22023';
  end if;
  select coalesce(nullif(btrim(pr.full_name), ''), u.email) into recorder
  from auth.users u left join public.profiles pr on pr.id = u.id
  where u.id = auth.uid();
  insert into public.project_completion_signoffs (project_id, workspace_id, request_id, client_name, client_comment,
                                                  method, recorded_by, recorded_by_name)
  values (project.id, project.workspace_id, p_request_id, client_name, client_comment, 'verbal', auth.uid(), recorder)
  on conflict (request_id) do nothing
  returning id into recorded;
  if recorded is null then
    -- A concurrent call with the same request id recorded it first.
    select * into project from public.projects p where p.id = p_project_id;
    return jsonb_build_object('id', project.id, 'status', project.status);
  end if;
  update public.projects set status = 'Completed', status_changed_at = now() where id = p_project_id;
  return jsonb_build_object('id', project.id, 'status', 'Completed');
end;
$$;

revoke all on function public.validate_project_completion(uuid, jsonb) from public, anon;
revoke all on function public.complete_project_with_verbal_signoff(uuid, text, text, uuid) from public, anon;
grant execute on function public.validate_project_completion(uuid, jsonb) to authenticated, service_role;
grant execute on function public.complete_project_with_verbal_signoff(uuid, text, text, uuid)
  to authenticated, service_role;
