-- Programme editors work on every delivery project of their company from the master programme,
-- including projects they are not assigned to: its dates, job number, purchase-order and contract
-- figures and delivery team contacts, its status, its programme and who is assigned to it. Other
-- project columns stay with those who may edit the project; deleting stays with company
-- administrators. Tender planning projects keep the preconstruction rules.

-- Whether the caller edits the master programme of the project's workspace and the project is a
-- delivery project of that workspace. Out of the API's reach: policies and procedures call it.
create or replace function app_private.can_edit_master_programme_project(p_project_id uuid, p_workspace_id uuid)
returns boolean
language sql stable security definer
set search_path = ''
as $$
  select p_project_id is not null and p_workspace_id is not null
     and exists (select 1 from public.projects p
                 where p.id = p_project_id and p.workspace_id = p_workspace_id
                   and p.project_visibility is distinct from 'tender_workspace')
     and public.can_edit_master_programme(p_workspace_id)
$$;
revoke all on function app_private.can_edit_master_programme_project(uuid, uuid) from public, anon;
grant execute on function app_private.can_edit_master_programme_project(uuid, uuid) to authenticated, service_role;

-- The project columns the master programme edits; a writer admitted only as a programme editor
-- changes nothing else.
create or replace function app_private.master_programme_project_columns() returns text[]
language sql immutable
set search_path = ''
as $$
  select array['project_start_date', 'proposed_handover_date', 'forecast_handover_date', 'job_number',
               'purchase_order_reference', 'purchase_order_value', 'letter_of_intent_value', 'contract_value',
               'original_tender_sum', 'project_manager_name', 'project_manager_phone', 'project_manager_email',
               'quantity_surveyor_name', 'quantity_surveyor_phone', 'quantity_surveyor_email', 'site_manager_name',
               'site_manager_phone', 'site_manager_email', 'updated_at']
$$;
revoke all on function app_private.master_programme_project_columns() from public, anon;
grant execute on function app_private.master_programme_project_columns() to authenticated, service_role;

create policy projects_update_master_programme on public.projects for update to authenticated
  using (app_private.can_edit_master_programme_project(id, workspace_id))
  with check (app_private.can_edit_master_programme_project(id, workspace_id));

create or replace function public.projects_guard() returns trigger
language plpgsql
set search_path = ''
as $$
declare
  problem text;
begin
  if not public.app_is_client_write() then
    return new;
  end if;
  if tg_op = 'INSERT' then
    new.created_by := auth.uid();
    new.created_at := now();
  else
    if new.workspace_id is distinct from old.workspace_id then
      raise exception 'A project cannot be moved to another workspace.' using errcode = '42501';
    end if;
    if new.created_by is distinct from old.created_by or new.created_at is distinct from old.created_at then
      raise exception 'The creator of a project cannot be changed.' using errcode = '42501';
    end if;
    -- Admitted only as a programme editor: the master programme's columns and nothing else. A
    -- project nobody created through the app has no creator, so that check answers unknown: false.
    if not coalesce(public.is_project_creator_with_access(old.id, old.created_by), false)
       and not coalesce(public.has_project_access(old.id, old.workspace_id, 'edit'), false)
       and (to_jsonb(new) - app_private.master_programme_project_columns())
           is distinct from (to_jsonb(old) - app_private.master_programme_project_columns()) then
      raise exception 'You do not have permission to change these project details.' using errcode = '42501';
    end if;
  end if;
  -- Completion is reached only through the procedures that validate it.
  if new.status = 'Completed' and (tg_op = 'INSERT' or old.status is distinct from 'Completed') then
    problem := coalesce(app_private.project_completion_problem(new.id),
                        'Complete the project from its completion steps so that the completion is validated.');
    raise exception '%', problem using errcode = '23514';
  end if;
  return new;
end;
$$;

create or replace function public.update_project_status(p_project_id uuid, p_status text) returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  project public.projects%rowtype;
  problem text;
begin
  select * into project from public.projects p where p.id = p_project_id for update;
  -- Every check is read as false when it cannot answer (a project nobody created through the
  -- app has no creator), so an unknown never lets a caller through.
  if not found or not coalesce((public.is_active_workspace_member(project.workspace_id)
                                and (coalesce(public.is_project_creator_with_access(project.id, project.created_by),
                                              false)
                                     or public.has_project_access(project.id, project.workspace_id, 'edit')))
                               or app_private.can_edit_master_programme_project(project.id, project.workspace_id),
                               false) then
    raise exception 'You do not have permission to change the status of this project.' using errcode = '42501';
  end if;
  if p_status is null or p_status not in ('Planned', 'Active', 'Defects Period', 'On-Hold', 'Completed') then
    raise exception 'Unknown project status: %', coalesce(p_status, 'none') using errcode = '22023';
  end if;
  if p_status = 'Completed' and project.status is distinct from 'Completed' then
    problem := public.project_completion_problem(p_project_id);
    if problem is not null then
      raise exception '%', problem using errcode = '23514';
    end if;
  end if;
  update public.projects set status = p_status, status_changed_at = now() where id = p_project_id;
  return jsonb_build_object('id', p_project_id, 'status', p_status);
end;
$$;

-- Assignments of delivery projects, beside the allocators' and assigners' own policies;
-- `project_assignments_guard` still refuses anyone granting themselves.
create policy project_assignments_insert_master_programme on public.project_assignments for insert to authenticated
  with check (app_private.can_edit_master_programme_project(project_id, workspace_id));
create policy project_assignments_update_master_programme on public.project_assignments for update to authenticated
  using (app_private.can_edit_master_programme_project(project_id, workspace_id))
  with check (app_private.can_edit_master_programme_project(project_id, workspace_id));
create policy project_assignment_audit_insert_master_programme on public.project_assignment_audit
  for insert to authenticated
  with check (app_private.can_edit_master_programme_project(project_id, workspace_id));
-- A write answers with what it wrote, so the editor reads back the audit rows they wrote themselves
-- (the trail as a whole stays with the allocators).
create policy project_assignment_audit_select_master_programme on public.project_assignment_audit
  for select to authenticated
  using (changed_by_user_id = (select auth.uid())
         and app_private.can_edit_master_programme_project(project_id, workspace_id));

-- The programme document and task rows of delivery projects.
create or replace function public.can_write_programme(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select public.has_project_access(p.id, p.workspace_id, 'update_programme')
        or (public.has_project_access(p.id, p.workspace_id, 'view')
            and exists (select 1 from public.workspace_members m
                        where m.workspace_id = p.workspace_id and m.user_id = auth.uid()
                          and public.app_is_active_status(m.status)
                          and (public.app_is_manager_role(m.company_role, m.role) or m.can_manage_programme)))
        or app_private.can_edit_master_programme_project(p.id, p.workspace_id)
    from public.projects p where p.id = p_project_id), false)
$$;
