-- A tender's pre-construction team saved in one transaction: the plain access taken back, the
-- access given or changed, and the tender's team figures with their journal entry. Either all of it
-- is written or none. It runs with the caller's rights, so the tender team policies and the
-- assignment guard decide what may be written (plain "assigned_user" rows of a tender workspace,
-- nobody granting themselves); manager-scope rows stay out of reach. The author of every row is the
-- caller's own membership, whatever the request says.
--
-- p_revoke: the ids of live assignments of the tender's planning project to revoke.
-- p_save: the assignments as they will stand ({"id"?, the assignment's columns}); without an id a
--   row is added, with one that live row of the planning project is changed.
-- A row out of the caller's reach refuses the whole save (42501); one no longer live (changed since
-- it was read) refuses it too (40001).
create or replace function public.save_tender_team(p_tender_id uuid, p_revoke jsonb, p_save jsonb,
                                                   p_team_member_count integer, p_summary text)
returns void
language plpgsql security invoker
set search_path = ''
as $$
declare
  v_project uuid;
  v_workspace uuid;
  v_author uuid;
  v_id uuid;
  v_row jsonb;
  v_count integer;
begin
  select t.planning_project_id, t.workspace_id into v_project, v_workspace
  from public.intelligence_tenders t where t.id = p_tender_id;
  if v_project is null or not public.can_manage_preconstruction(v_workspace) then
    raise exception 'Only preconstruction members of the tender''s workspace can change its team.'
      using errcode = '42501';
  end if;
  if jsonb_typeof(coalesce(p_revoke, '[]'::jsonb)) <> 'array' or jsonb_typeof(coalesce(p_save, '[]'::jsonb)) <> 'array' then
    raise exception 'The team changes must be lists.' using errcode = '22023';
  end if;
  if p_team_member_count is null or p_team_member_count < 0 then
    raise exception 'The team member count must be zero or more.' using errcode = '22023';
  end if;
  select m.id into v_author from public.workspace_members m
  where m.workspace_id = v_workspace and m.user_id = auth.uid();

  for v_id in select (value #>> '{}')::uuid from jsonb_array_elements(coalesce(p_revoke, '[]'::jsonb)) loop
    update public.project_assignments set revoked_at = now(), updated_at = now()
    where id = v_id and project_id = v_project and revoked_at is null;
    get diagnostics v_count = row_count;
    if v_count = 0 then
      perform app_private.refuse_tender_team_change(v_id, v_project);
    end if;
  end loop;

  for v_row in select value from jsonb_array_elements(coalesce(p_save, '[]'::jsonb)) loop
    v_id := nullif(v_row->>'id', '')::uuid;
    if v_id is null then
      insert into public.project_assignments (
        project_id, workspace_id, member_id, user_id, assignment_role, assignment_company_role,
        assignment_scope, can_view, can_edit, can_view_commercial, can_update_programme, can_manage_variations,
        can_manage_delays, can_assign_users, can_generate_reports, can_send_client_links, assigned_by_member_id,
        notes, revoked_at)
      values (
        v_project, v_workspace, nullif(v_row->>'member_id', '')::uuid, nullif(v_row->>'user_id', '')::uuid,
        coalesce(v_row->>'assignment_role', 'site_manager'), v_row->>'assignment_company_role',
        coalesce(v_row->>'assignment_scope', 'assigned_user'), coalesce((v_row->>'can_view')::boolean, true),
        coalesce((v_row->>'can_edit')::boolean, false), coalesce((v_row->>'can_view_commercial')::boolean, false),
        coalesce((v_row->>'can_update_programme')::boolean, false),
        coalesce((v_row->>'can_manage_variations')::boolean, false),
        coalesce((v_row->>'can_manage_delays')::boolean, false), coalesce((v_row->>'can_assign_users')::boolean, false),
        coalesce((v_row->>'can_generate_reports')::boolean, false),
        coalesce((v_row->>'can_send_client_links')::boolean, false), v_author, v_row->>'notes', null);
    else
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
      where id = v_id and project_id = v_project and revoked_at is null;
      get diagnostics v_count = row_count;
      if v_count = 0 then
        perform app_private.refuse_tender_team_change(v_id, v_project);
      end if;
    end if;
  end loop;

  perform public.update_tender(p_tender_id,
                               jsonb_build_object('team_allocated', p_team_member_count > 0,
                                                  'team_member_count', p_team_member_count),
                               'preconstruction_team_updated', p_summary);
end;
$$;
revoke all on function public.save_tender_team(uuid, jsonb, jsonb, integer, text) from public, anon;
grant execute on function public.save_tender_team(uuid, jsonb, jsonb, integer, text) to authenticated, service_role;

-- Why a team change matched no row: the caller may not change that live assignment (42501), or it
-- is no longer live (40001).
create or replace function app_private.refuse_tender_team_change(p_assignment_id uuid, p_project_id uuid)
returns void
language plpgsql stable security definer
set search_path = ''
as $$
begin
  if exists (select 1 from public.project_assignments a
             where a.id = p_assignment_id and a.project_id = p_project_id and a.revoked_at is null) then
    raise exception 'You do not have permission to change this project access.' using errcode = '42501';
  end if;
  raise exception 'The project access has changed since it was read. Refresh and try again.' using errcode = '40001';
end;
$$;
revoke all on function app_private.refuse_tender_team_change(uuid, uuid) from public, anon;
grant execute on function app_private.refuse_tender_team_change(uuid, uuid) to authenticated, service_role;
