-- A delivery-team change from the master programme in one transaction: the project's named person in
-- one role and every project access change that follows, each with its audit row. Either all of it
-- is written or none. It runs with the caller's rights, so the policies and guards of `projects`,
-- `project_assignments` and `project_assignment_audit` decide what the caller may write (programme
-- editors of delivery projects, nobody granting themselves); the author of every row is the
-- caller's own membership, whatever the request says.
--
-- p_contact: none, or {"role": "project_manager" | "quantity_surveyor" | "site_manager", "name",
--   "phone", "email"}; blank texts are stored as null.
-- p_changes: a list of {"kind": "save" | "revoke", "id", "assignment": {the assignment's columns},
--   "audit": {"action", "assignment_scope", "member_id", "user_id", "notes"}}. A save without an id
--   adds an assignment; a save with an id or a revoke changes that live assignment of the project,
--   and one no longer live (changed since it was read) refuses the whole change (40001).
create or replace function public.save_master_programme_team(p_project_id uuid, p_contact jsonb, p_changes jsonb)
returns jsonb
language plpgsql security invoker
set search_path = ''
as $$
declare
  v_workspace uuid;
  v_author uuid;
  v_change jsonb;
  v_row jsonb;
  v_audit jsonb;
  v_id uuid;
  v_kind text;
  v_count integer;
  v_ids jsonb := '[]'::jsonb;
begin
  select p.workspace_id into v_workspace from public.projects p where p.id = p_project_id;
  if not found then
    raise exception 'The project could not be found.' using errcode = '42501';
  end if;
  select m.id into v_author from public.workspace_members m
  where m.workspace_id = v_workspace and m.user_id = auth.uid();

  if p_contact is not null and jsonb_typeof(p_contact) = 'object' then
    case p_contact->>'role'
      when 'project_manager' then
        update public.projects set project_manager_name = nullif(btrim(p_contact->>'name'), ''),
               project_manager_phone = nullif(btrim(p_contact->>'phone'), ''),
               project_manager_email = nullif(btrim(p_contact->>'email'), ''), updated_at = now()
        where id = p_project_id;
      when 'quantity_surveyor' then
        update public.projects set quantity_surveyor_name = nullif(btrim(p_contact->>'name'), ''),
               quantity_surveyor_phone = nullif(btrim(p_contact->>'phone'), ''),
               quantity_surveyor_email = nullif(btrim(p_contact->>'email'), ''), updated_at = now()
        where id = p_project_id;
      when 'site_manager' then
        update public.projects set site_manager_name = nullif(btrim(p_contact->>'name'), ''),
               site_manager_phone = nullif(btrim(p_contact->>'phone'), ''),
               site_manager_email = nullif(btrim(p_contact->>'email'), ''), updated_at = now()
        where id = p_project_id;
      else
        raise exception 'Unknown project team role: %', coalesce(p_contact->>'role', 'none') using errcode = '22023';
    end case;
    get diagnostics v_count = row_count;
    if v_count = 0 then
      raise exception 'You do not have permission to change this project''s team.' using errcode = '42501';
    end if;
  end if;

  if p_changes is not null and jsonb_typeof(p_changes) <> 'array' then
    raise exception 'The project access changes must be a list.' using errcode = '22023';
  end if;
  for v_change in select value from jsonb_array_elements(coalesce(p_changes, '[]'::jsonb)) loop
    v_kind := v_change->>'kind';
    v_row := coalesce(v_change->'assignment', '{}'::jsonb);
    v_audit := coalesce(v_change->'audit', '{}'::jsonb);
    v_id := nullif(v_change->>'id', '')::uuid;
    if v_kind = 'revoke' then
      update public.project_assignments set revoked_at = now(), updated_at = now()
      where id = v_id and project_id = p_project_id and revoked_at is null;
      get diagnostics v_count = row_count;
      if v_count = 0 then
        raise exception 'The project access has changed since it was read. Refresh and try again.'
          using errcode = '40001';
      end if;
    elsif v_kind = 'save' and v_id is null then
      v_id := gen_random_uuid();
      insert into public.project_assignments (
        id, project_id, workspace_id, member_id, user_id, assignment_role, assignment_company_role,
        assignment_scope, can_view, can_edit, can_view_commercial, can_update_programme, can_manage_variations,
        can_manage_delays, can_assign_users, can_generate_reports, can_send_client_links, assigned_by_member_id,
        notes, revoked_at)
      values (
        v_id, p_project_id, v_workspace, nullif(v_row->>'member_id', '')::uuid, nullif(v_row->>'user_id', '')::uuid,
        coalesce(v_row->>'assignment_role', 'site_manager'), v_row->>'assignment_company_role',
        coalesce(v_row->>'assignment_scope', 'assigned_user'), coalesce((v_row->>'can_view')::boolean, true),
        coalesce((v_row->>'can_edit')::boolean, false), coalesce((v_row->>'can_view_commercial')::boolean, false),
        coalesce((v_row->>'can_update_programme')::boolean, false),
        coalesce((v_row->>'can_manage_variations')::boolean, false),
        coalesce((v_row->>'can_manage_delays')::boolean, false), coalesce((v_row->>'can_assign_users')::boolean, false),
        coalesce((v_row->>'can_generate_reports')::boolean, false),
        coalesce((v_row->>'can_send_client_links')::boolean, false), v_author, v_row->>'notes', null);
    elsif v_kind = 'save' then
      update public.project_assignments set
        member_id = nullif(v_row->>'member_id', '')::uuid, user_id = nullif(v_row->>'user_id', '')::uuid,
        assignment_role = coalesce(v_row->>'assignment_role', assignment_role),
        assignment_company_role = v_row->>'assignment_company_role',
        assignment_scope = coalesce(v_row->>'assignment_scope', assignment_scope),
        can_view = coalesce((v_row->>'can_view')::boolean, can_view),
        can_edit = coalesce((v_row->>'can_edit')::boolean, can_edit),
        can_view_commercial = coalesce((v_row->>'can_view_commercial')::boolean, can_view_commercial),
        can_update_programme = coalesce((v_row->>'can_update_programme')::boolean, can_update_programme),
        can_manage_variations = coalesce((v_row->>'can_manage_variations')::boolean, can_manage_variations),
        can_manage_delays = coalesce((v_row->>'can_manage_delays')::boolean, can_manage_delays),
        can_assign_users = coalesce((v_row->>'can_assign_users')::boolean, can_assign_users),
        can_generate_reports = coalesce((v_row->>'can_generate_reports')::boolean, can_generate_reports),
        can_send_client_links = coalesce((v_row->>'can_send_client_links')::boolean, can_send_client_links),
        assigned_by_member_id = v_author, notes = v_row->>'notes', updated_at = now()
      where id = v_id and project_id = p_project_id and revoked_at is null;
      get diagnostics v_count = row_count;
      if v_count = 0 then
        raise exception 'The project access has changed since it was read. Refresh and try again.'
          using errcode = '40001';
      end if;
    else
      raise exception 'Unknown project access change: %', coalesce(v_kind, 'none') using errcode = '22023';
    end if;
    insert into public.project_assignment_audit (
      project_assignment_id, project_id, workspace_id, member_id, user_id, action, assignment_scope,
      changed_by_member_id, notes)
    values (
      v_id, p_project_id, v_workspace, nullif(v_audit->>'member_id', '')::uuid, nullif(v_audit->>'user_id', '')::uuid,
      v_audit->>'action', v_audit->>'assignment_scope', v_author, v_audit->>'notes');
    v_ids := v_ids || to_jsonb(v_id);
  end loop;
  return jsonb_build_object('project_id', p_project_id, 'assignment_ids', v_ids);
end;
$$;
revoke all on function public.save_master_programme_team(uuid, jsonb, jsonb) from public, anon;
grant execute on function public.save_master_programme_team(uuid, jsonb, jsonb) to authenticated, service_role;
