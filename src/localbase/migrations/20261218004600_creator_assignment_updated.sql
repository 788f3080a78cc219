-- The creator of a project is assigned to it with the rights their membership gives. An assignment
-- of the same project and creator that is already there (one another step of the backend made) is
-- brought to those rights and restored when it was revoked, instead of being left as it was.
create or replace function public.app_assign_project_creator() returns trigger
language plpgsql security definer
set search_path = ''
as $$
declare
  creator uuid := coalesce(new.created_by, auth.uid());
  m public.workspace_members%rowtype;
  company_role text := 'manager';
  access_role text := 'project_manager';
  is_user boolean;
begin
  if creator is null then
    return new;
  end if;
  select * into m from public.workspace_members wm
  where wm.workspace_id = new.workspace_id and wm.user_id = creator
    and not public.app_is_removed_status(wm.status)
  order by wm.created_at desc
  limit 1;
  if found then
    company_role := case
      when public.app_is_admin_role(m.company_role, null) then 'company_admin'
      when public.app_is_manager_role(m.company_role, null) then 'manager'
      else 'user' end;
    access_role := case when m.access_role in ('director', 'senior_manager', 'account_manager', 'contracts_manager',
                                              'project_manager', 'site_manager', 'qs', 'commercial_manager',
                                              'site_operative', 'subcontractor', 'client')
                        then m.access_role else 'site_manager' end;
  end if;
  is_user := company_role = 'user';
  -- The creator's row: the one of their membership, else the one naming them as the user.
  update public.project_assignments a
     set workspace_id = new.workspace_id,
         member_id = coalesce(a.member_id, m.id),
         user_id = coalesce(a.user_id, creator),
         assignment_role = access_role,
         assignment_company_role = company_role,
         assignment_scope = case when is_user then 'assigned_user' else 'primary_manager' end,
         can_view = true, can_edit = true, can_view_commercial = true, can_update_programme = true,
         can_manage_variations = true, can_manage_delays = true, can_assign_users = not is_user,
         can_generate_reports = true, can_send_client_links = true,
         revoked_at = null
   where a.id = (select x.id from public.project_assignments x
                  where x.project_id = new.id and (x.member_id = m.id or x.user_id = creator)
                  order by (x.member_id is not distinct from m.id) desc
                  limit 1);
  if not found then
    insert into public.project_assignments (
      project_id, workspace_id, member_id, user_id, assignment_role, assignment_company_role, assignment_scope,
      can_view, can_edit, can_view_commercial, can_update_programme, can_manage_variations, can_manage_delays,
      can_assign_users, can_generate_reports, can_send_client_links, assigned_by_member_id)
    values (
      new.id, new.workspace_id, m.id, creator, access_role, company_role,
      case when is_user then 'assigned_user' else 'primary_manager' end,
      true, true, true, true, true, true, not is_user, true, true, m.id)
    on conflict do nothing;
  end if;
  return new;
end;
$$;
revoke all on function public.app_assign_project_creator() from public, anon, authenticated;
