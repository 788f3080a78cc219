-- The rules of the three server-side account functions (invitations, member logins, account
-- deletion). The functions call these with the service role and the verified caller's id; no
-- client can call them.

create or replace function public.app_valid_email(p_email text) returns boolean
language sql immutable
set search_path = ''
as $$ select coalesce(p_email ~ '^[^@\s]+@[^@\s]+\.[^@\s]+$', false) $$;

-- Records an invitation after checking that the caller may send it. Answers the invitation row.
create or replace function public.app_send_user_invite(
  p_caller uuid, p_workspace_id uuid, p_email text, p_display_name text, p_job_title text,
  p_contact_phone text, p_company_role text, p_access_role text)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  caller_member public.workspace_members%rowtype;
  caller_admin boolean := false;
  caller_may_invite boolean := false;
  v_email text := lower(btrim(coalesce(p_email, '')));
  v_company_role text := case
    when public.app_is_admin_role(p_company_role, null) then 'company_admin'
    when public.app_is_manager_role(p_company_role, null) then 'manager'
    else 'user' end;
  v_access_role text := coalesce(nullif(p_access_role, ''), 'site_manager');
  invitation public.workspace_invitations%rowtype;
begin
  for caller_member in
    select * from public.workspace_members m
    where m.workspace_id = p_workspace_id and m.user_id = p_caller and public.app_is_active_status(m.status)
  loop
    caller_admin := caller_admin or public.app_is_admin_role(caller_member.company_role, caller_member.role);
    caller_may_invite := caller_may_invite or caller_member.can_manage_users
      or public.app_is_manager_role(caller_member.company_role, caller_member.role);
  end loop;
  if p_caller is null or not (caller_admin or caller_may_invite) then
    raise exception 'Only company admins and approved managers can invite team members.' using errcode = '42501';
  end if;
  if v_company_role = 'company_admin' and not caller_admin then
    raise exception 'Only contractor admins can invite another admin.' using errcode = '42501';
  end if;
  if not public.app_valid_email(v_email) then
    raise exception 'Enter a valid email address.' using errcode = '22023';
  end if;
  if v_access_role not in ('director', 'senior_manager', 'account_manager', 'contracts_manager', 'project_manager',
                         'site_manager', 'qs', 'commercial_manager', 'site_operative', 'subcontractor', 'client') then
    raise exception 'Unknown project function: %', v_access_role using errcode = '22023';
  end if;
  if exists (select 1 from public.workspace_members m join auth.users u on u.id = m.user_id
             where m.workspace_id = p_workspace_id and lower(u.email) = v_email
               and not public.app_is_removed_status(m.status)) then
    raise exception 'That person is already a member of this company team.' using errcode = '23505';
  end if;
  -- Expired invitations no longer block a new one.
  update public.workspace_invitations i set status = 'expired'
  where i.workspace_id = p_workspace_id and i.invited_email = v_email and i.status = 'pending' and i.expires_at <= now();

  insert into public.workspace_invitations (
    workspace_id, invited_email, company_role, access_role, display_name, job_title, contact_phone,
    invited_by_member_id, invited_by_user_id)
  values (
    p_workspace_id, v_email, v_company_role, v_access_role, nullif(btrim(coalesce(p_display_name, '')), ''),
    nullif(btrim(coalesce(p_job_title, '')), ''), nullif(btrim(coalesce(p_contact_phone, '')), ''),
    caller_member.id, p_caller)
  returning * into invitation;
  return to_jsonb(invitation) || jsonb_build_object(
    'workspace_name', (select w.name from public.workspaces w where w.id = p_workspace_id),
    'existing_user_id', (select u.id from auth.users u where lower(u.email) = v_email limit 1));
end;
$$;

-- Checks that the caller may change a member's login e-mail and changes it. Answers the member's
-- user id and whether the address changed.
create or replace function public.app_update_member_login(
  p_caller uuid, p_workspace_id uuid, p_member_id uuid, p_email text, p_display_name text)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  target public.workspace_members%rowtype;
  caller_admin boolean;
  caller_manager boolean;
  v_email text := lower(btrim(coalesce(p_email, '')));
  current_email text;
begin
  select bool_or(public.app_is_admin_role(m.company_role, m.role)),
         bool_or(public.app_is_admin_role(m.company_role, m.role) or m.can_manage_users)
    into caller_admin, caller_manager
  from public.workspace_members m
  where m.workspace_id = p_workspace_id and m.user_id = p_caller and public.app_is_active_status(m.status);
  if p_caller is null or not coalesce(caller_manager, false) then
    raise exception 'Only company admins and approved managers can update team member logins.' using errcode = '42501';
  end if;
  select * into target from public.workspace_members m
  where m.id = p_member_id and m.workspace_id = p_workspace_id and not public.app_is_removed_status(m.status);
  if not found then
    raise exception 'That team member is not part of this company workspace.' using errcode = '42501';
  end if;
  if not coalesce(caller_admin, false) and public.app_is_admin_role(target.company_role, target.role) then
    raise exception 'Managers cannot edit contractor admin users.' using errcode = '42501';
  end if;
  if not public.app_valid_email(v_email) then
    raise exception 'Enter a valid email address.' using errcode = '22023';
  end if;
  select lower(u.email) into current_email from auth.users u where u.id = target.user_id for update;
  if current_email is not distinct from v_email then
    return jsonb_build_object('userId', target.user_id, 'emailChanged', false);
  end if;
  if exists (select 1 from auth.users u where lower(u.email) = v_email and u.id <> target.user_id) then
    raise exception 'That email address is already used by another Pellorin login.' using errcode = '23505';
  end if;
  update auth.users set email = v_email where id = target.user_id;
  update public.profiles set email = v_email where id = target.user_id;
  return jsonb_build_object('userId', target.user_id, 'emailChanged', true);
end;
$$;

-- Files an account-deletion request; the server stamps its time. Answers ok and whether an
-- earlier request is still open.
create or replace function public.app_request_account_deletion(
  p_caller uuid, p_scope text, p_workspace_id uuid, p_note text)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  v_scope text := coalesce(p_scope, '');
  v_workspace uuid := p_workspace_id;
begin
  if p_caller is null then
    raise exception 'Sign in before requesting an account deletion.' using errcode = '42501';
  end if;
  if v_scope not in ('personal_account', 'company_workspace') then
    raise exception 'Unknown deletion scope.' using errcode = '22023';
  end if;
  if v_scope = 'company_workspace' then
    if v_workspace is null or not exists (
         select 1 from public.workspace_members m
         where m.workspace_id = v_workspace and m.user_id = p_caller and public.app_is_active_status(m.status)
           and public.app_is_admin_role(m.company_role, m.role)) then
      raise exception 'Only a company admin can request deletion of the company workspace.' using errcode = '42501';
    end if;
  elsif v_workspace is not null and not exists (
         select 1 from public.workspace_members m
         where m.workspace_id = v_workspace and m.user_id = p_caller and not public.app_is_removed_status(m.status)) then
    v_workspace := null; -- a workspace the caller does not belong to is not recorded
  end if;
  if exists (select 1 from public.account_deletion_requests r
             where r.user_id = p_caller and r.scope = v_scope and r.status = 'pending'
               and r.workspace_id is not distinct from v_workspace) then
    return jsonb_build_object('ok', true, 'alreadyPending', true);
  end if;
  insert into public.account_deletion_requests (user_id, workspace_id, scope, note, requested_at)
  values (p_caller, v_workspace, v_scope, nullif(btrim(coalesce(p_note, '')), ''), now());
  return jsonb_build_object('ok', true, 'alreadyPending', false);
end;
$$;

revoke all on function public.app_send_user_invite(uuid, uuid, text, text, text, text, text, text) from public, anon, authenticated;
revoke all on function public.app_update_member_login(uuid, uuid, uuid, text, text) from public, anon, authenticated;
revoke all on function public.app_request_account_deletion(uuid, text, uuid, text) from public, anon, authenticated;
grant execute on function public.app_send_user_invite(uuid, uuid, text, text, text, text, text, text) to service_role;
grant execute on function public.app_update_member_login(uuid, uuid, uuid, text, text) to service_role;
grant execute on function public.app_request_account_deletion(uuid, text, uuid, text) to service_role;
