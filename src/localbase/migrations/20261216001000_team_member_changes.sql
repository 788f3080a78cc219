-- The team page's changes of a member, each one transaction: a removal revokes the member's project
-- access and removes the membership; an edit saves the member's row and copies their contact
-- details onto the company's projects that name them. Both run with the caller's rights, so the
-- row-level security and the guard triggers of the tables decide exactly as they do for the
-- single writes; a refusal anywhere leaves everything as it was.

-- Removes a member of the caller's company: revokes the project assignments held by the member
-- (and by the member's user) and marks the membership removed.
create or replace function public.app_remove_team_member(p_workspace_id uuid, p_member_id uuid)
returns void
language plpgsql
set search_path = ''
as $$
declare
  v_user uuid;
  v_now timestamptz := now();
begin
  if not public.can_manage_workspace_users(p_workspace_id) then
    raise exception 'You do not have permission to change team members.' using errcode = '42501';
  end if;
  select m.user_id into v_user from public.workspace_members m
  where m.id = p_member_id and m.workspace_id = p_workspace_id;
  if not found then
    raise exception 'That team member is not part of this company workspace.' using errcode = '42501';
  end if;
  update public.project_assignments a set revoked_at = v_now
  where a.workspace_id = p_workspace_id and a.revoked_at is null
    and (a.member_id = p_member_id or (v_user is not null and a.user_id = v_user));
  -- Last, so that the guard's refusal (the caller's own access, the last administrator, a
  -- manager's limits) undoes the revocations too.
  update public.workspace_members m
  set status = 'removed', can_assign_projects = false, can_manage_users = false
  where m.id = p_member_id and m.workspace_id = p_workspace_id;
  if not found then
    raise exception 'You do not have permission to change team members.' using errcode = '42501';
  end if;
end;
$$;

-- Saves an edit of a member of the caller's company. The contact copy replaces the project
-- manager, quantity surveyor and site manager contacts named `p_contact_names` (the member's
-- previous and new names) with `p_contact_name`, `p_contact_phone` and `p_contact_email`.
-- Answers the saved row's id, contact phone, invited e-mail and display name.
create or replace function public.app_update_team_member(
  p_workspace_id uuid, p_member_id uuid, p_company_role text, p_access_role text, p_role text,
  p_display_name text, p_job_title text, p_member_phone text, p_invited_email text,
  p_can_assign_projects boolean, p_can_manage_users boolean,
  p_contact_names text[], p_contact_name text, p_contact_phone text, p_contact_email text)
returns jsonb
language plpgsql
set search_path = ''
as $$
declare
  saved public.workspace_members%rowtype;
  v_names text[] := coalesce(p_contact_names, '{}');
begin
  if not exists (select 1 from public.workspace_members m
                 where m.id = p_member_id and m.workspace_id = p_workspace_id) then
    raise exception 'That team member is not part of this company workspace.' using errcode = '42501';
  end if;
  -- The workspace condition keeps the copy inside the member's own company; projects the caller
  -- may not edit are left as they are, as their policy says.
  update public.projects p
  set project_manager_name = p_contact_name, project_manager_phone = p_contact_phone,
      project_manager_email = p_contact_email
  where p.workspace_id = p_workspace_id and p.project_manager_name = any (v_names);
  update public.projects p
  set quantity_surveyor_name = p_contact_name, quantity_surveyor_phone = p_contact_phone,
      quantity_surveyor_email = p_contact_email
  where p.workspace_id = p_workspace_id and p.quantity_surveyor_name = any (v_names);
  update public.projects p
  set site_manager_name = p_contact_name, site_manager_phone = p_contact_phone, site_manager_email = p_contact_email
  where p.workspace_id = p_workspace_id and p.site_manager_name = any (v_names);
  -- Last, so that the guard's refusal (the last administrator, a manager's limits) undoes the
  -- copies too.
  update public.workspace_members m
  set company_role = p_company_role, access_role = p_access_role, role = p_role, display_name = p_display_name,
      job_title = p_job_title, contact_phone = p_member_phone, invited_email = p_invited_email,
      can_assign_projects = p_can_assign_projects, can_manage_users = p_can_manage_users
  where m.id = p_member_id and m.workspace_id = p_workspace_id
  returning * into saved;
  if not found then
    raise exception 'Team member update was not saved. Check your company admin permissions.' using errcode = '42501';
  end if;
  return jsonb_build_object('id', saved.id, 'contact_phone', saved.contact_phone,
                            'invited_email', saved.invited_email, 'display_name', saved.display_name);
end;
$$;

revoke all on function public.app_remove_team_member(uuid, uuid) from public, anon, service_role;
revoke all on function public.app_update_team_member(uuid, uuid, text, text, text, text, text, text, text, boolean,
                                                     boolean, text[], text, text, text)
  from public, anon, service_role;
grant execute on function public.app_remove_team_member(uuid, uuid) to authenticated;
grant execute on function public.app_update_team_member(uuid, uuid, text, text, text, text, text, text, text, boolean,
                                                        boolean, text[], text, text, text)
  to authenticated;
