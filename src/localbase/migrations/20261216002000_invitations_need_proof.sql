-- An invitation makes someone a member only once they have shown that they read the invited
-- mailbox: by following the invitation link, or another link mailed to that address. Signing in
-- with a password, or a sign-up that was confirmed without a mail, is no such proof. The auth
-- service records the proof in auth.users.email_proven_at (read through to_jsonb, so that these
-- definitions also hold where that column does not exist).

-- A new account: its profile from the sign-up metadata; then, when invitations wait for its
-- address, nothing more until the address is proven (below); otherwise, for a self-serve sign-up,
-- its own workspace with the user as its company administrator.
create or replace function public.app_handle_new_user() returns trigger
language plpgsql security definer
set search_path = ''
as $$
declare
  meta jsonb := coalesce(new.raw_user_meta_data, '{}'::jsonb);
  user_row jsonb := to_jsonb(new);
  email text := lower(btrim(coalesce(new.email, '')));
  full_name text := nullif(btrim(coalesce(meta ->> 'full_name', '')), '');
  business_name text := nullif(btrim(coalesce(meta ->> 'business_name', '')), '');
  workspace_id uuid;
begin
  insert into public.profiles (
    id, email, full_name, business_name, phone_number, terms_url, terms_version, terms_document_sha256,
    privacy_url, privacy_version, legal_acceptance_client_recorded_at, legal_accepted_at)
  values (
    new.id, email, full_name, business_name, nullif(btrim(coalesce(meta ->> 'phone_number', '')), ''),
    meta ->> 'terms_url', meta ->> 'terms_version', meta ->> 'terms_document_sha256',
    meta ->> 'privacy_url', meta ->> 'privacy_version', meta ->> 'legal_acceptance_client_recorded_at',
    case when meta ? 'terms_version' then now() end)
  on conflict (id) do nothing;

  if exists (select 1 from public.workspace_invitations i
             where i.invited_email = email and i.status = 'pending' and i.expires_at > now()) then
    if user_row ->> 'email_proven_at' is not null then
      perform public.app_accept_invitations(new.id, email);
    end if;
    return new;
  end if;

  if business_name is null and full_name is null then
    return new; -- an account made by an administrator, not a sign-up
  end if;

  insert into public.workspaces (name, created_by, self_serve)
  values (coalesce(business_name, full_name), new.id, true)
  returning id into workspace_id;
  insert into public.workspace_members (
    workspace_id, user_id, role, company_role, access_role, status, invited_email, display_name,
    contact_phone, can_view_commercial, can_manage_programme, can_manage_variations, can_manage_delays,
    can_approve_reports, can_manage_users, can_assign_projects)
  values (
    workspace_id, new.id, 'owner', 'company_admin', 'director', 'active', nullif(email, ''), full_name,
    nullif(btrim(coalesce(meta ->> 'phone_number', '')), ''), true, true, true, true, true, true, true);
  return new;
end;
$$;

-- Confirmation (also an automatic one) and sign-ins no longer accept invitations.
drop trigger if exists on_auth_user_confirmed on auth.users;
revoke all on function public.app_handle_user_confirmed() from public, anon, authenticated, service_role;

-- Each new proof of the account's address turns the invitations waiting for it into memberships.
create or replace function public.app_handle_email_proven() returns trigger
language plpgsql security definer
set search_path = ''
as $$
declare
  proven_now text := to_jsonb(new) ->> 'email_proven_at';
begin
  if proven_now is not null and proven_now is distinct from (to_jsonb(old) ->> 'email_proven_at') then
    perform public.app_accept_invitations(new.id, new.email);
  end if;
  return new;
end;
$$;
revoke all on function public.app_handle_email_proven() from public, anon, authenticated, service_role;

create trigger on_auth_user_email_proven after update on auth.users
  for each row execute function public.app_handle_email_proven();

-- The profile follows the login address once it has changed.
create or replace function public.app_copy_login_email() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  update public.profiles set email = lower(btrim(coalesce(new.email, ''))) where id = new.id;
  return new;
end;
$$;
revoke all on function public.app_copy_login_email() from public, anon, authenticated, service_role;

create trigger on_auth_user_email_changed after update of email on auth.users
  for each row when (new.email is distinct from old.email)
  execute function public.app_copy_login_email();

-- Checks that the caller may change a member's login e-mail. The change itself waits for the new
-- address to confirm a mailed link (the account-functions service asks the auth service for it);
-- until then the old address stays the login. Only an account that belongs to the caller's
-- company alone can be changed by that company, and never the caller's own login. Answers the
-- member's user id, the current and new address, the company name and whether a confirmation is
-- needed (false when the address is already the login).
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
    return jsonb_build_object('userId', target.user_id, 'confirmationNeeded', false);
  end if;
  if target.user_id = p_caller then
    raise exception 'Change your own login email from your account, where the new address is confirmed.'
      using errcode = '42501';
  end if;
  if exists (select 1 from public.workspace_members m
             where m.user_id = target.user_id and m.workspace_id <> p_workspace_id
               and not public.app_is_removed_status(m.status)) then
    raise exception 'That login also belongs to another company, so only its owner can change it.'
      using errcode = '42501';
  end if;
  if exists (select 1 from auth.users u where lower(u.email) = v_email and u.id <> target.user_id) then
    raise exception 'That email address is already used by another Pellorin login.' using errcode = '23505';
  end if;
  return jsonb_build_object(
    'userId', target.user_id, 'confirmationNeeded', true, 'currentEmail', current_email, 'newEmail', v_email,
    'workspaceName', (select w.name from public.workspaces w where w.id = p_workspace_id));
end;
$$;
revoke all on function public.app_update_member_login(uuid, uuid, uuid, text, text) from public, anon, authenticated;
grant execute on function public.app_update_member_login(uuid, uuid, uuid, text, text) to service_role;
