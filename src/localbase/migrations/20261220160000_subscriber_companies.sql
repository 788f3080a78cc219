-- Customer companies made and kept by the platform's administrators from the owner portal: the
-- company's account record, and one procedure for each write that takes several steps, so that a
-- failure half-way leaves nothing behind.

-- A company's billing contact and account notes. Platform administrators read them; only the
-- procedures below write them.
create table public.subscription_accounts (
  id uuid primary key default gen_random_uuid(),
  workspace_id uuid not null unique references public.workspaces (id) on delete cascade,
  billing_contact_name text,
  billing_contact_email text,
  billing_contact_phone text,
  billing_notes text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create trigger subscription_accounts_set_updated_at before update on public.subscription_accounts
  for each row execute function public.set_updated_at();
alter table public.subscription_accounts enable row level security;
revoke all on public.subscription_accounts from anon, authenticated;
grant select on public.subscription_accounts to authenticated;
create policy subscription_accounts_platform_admin_read on public.subscription_accounts for select to authenticated
  using ((select public.is_platform_admin()));

-- The value when it holds more than spaces, else null; kept as given (not trimmed).
create or replace function app_private.entered_text(p_value text) returns text
language sql immutable
set search_path = ''
as $$ select case when btrim(coalesce(p_value, '')) <> '' then p_value end $$;
revoke all on function app_private.entered_text(text) from public;

-- The calling platform administrator's id; anyone else is refused.
create or replace function app_private.require_platform_admin() returns uuid
language plpgsql stable
set search_path = ''
as $$
begin
  if not public.is_platform_admin() then
    raise exception 'Only Pellorin platform administrators can manage subscriber companies.' using errcode = '42501';
  end if;
  return auth.uid();
end;
$$;
revoke all on function app_private.require_platform_admin() from public, anon, authenticated, service_role;

-- Creates a customer company by hand: the workspace (not self-serve, so its creator gets no place
-- in it), its account record from the entered first administrator and, with an e-mail, that
-- person's pending company-administrator invitation. No e-mail is sent. Answers the workspace id.
create or replace function public.admin_create_subscriber_company(
  p_company_name text, p_admin_name text, p_admin_email text, p_admin_title text, p_admin_phone text, p_notes text)
returns uuid
language plpgsql security definer
set search_path = ''
as $$
declare
  caller uuid := app_private.require_platform_admin();
  v_workspace uuid;
  v_email text := lower(btrim(coalesce(p_admin_email, '')));
begin
  -- The caller's own profile, from their sign-up data, when they have none yet.
  insert into public.profiles (id, email, full_name)
  select u.id, u.email,
         coalesce(nullif(btrim(coalesce(u.raw_user_meta_data ->> 'full_name', '')), ''), nullif(btrim(u.email), ''))
  from auth.users u where u.id = caller
  on conflict (id) do nothing;

  insert into public.workspaces (name, created_by, self_serve)
  values (p_company_name, caller, false)
  returning id into v_workspace;

  insert into public.subscription_accounts (
    workspace_id, billing_contact_name, billing_contact_email, billing_contact_phone, billing_notes)
  values (v_workspace, app_private.entered_text(p_admin_name), app_private.entered_text(p_admin_email),
          app_private.entered_text(p_admin_phone), app_private.entered_text(p_notes));

  if v_email <> '' then
    if not public.app_valid_email(v_email) then
      raise exception 'Enter a valid first admin email address.' using errcode = '22023';
    end if;
    insert into public.workspace_invitations (
      workspace_id, invited_email, company_role, access_role, display_name, job_title, status, invited_by_user_id)
    values (v_workspace, v_email, 'company_admin', 'director', nullif(btrim(coalesce(p_admin_name, '')), ''),
            coalesce(nullif(btrim(coalesce(p_admin_title, '')), ''), 'Company Admin'), 'pending', caller);
  end if;
  return v_workspace;
end;
$$;

-- Corrects a customer company: its name, its account record (trimmed, a blank value written as
-- null) and its first administrator's invitation while that is still open. A cancelled, expired or
-- accepted invitation stays as it is (a new one goes out by the set-up e-mail); only a company that
-- never had one gets one here, and only with an e-mail.
create or replace function public.admin_update_subscriber_company(
  p_workspace_id uuid, p_company_name text, p_admin_name text, p_admin_email text, p_admin_title text,
  p_billing_name text, p_billing_email text, p_billing_phone text, p_notes text)
returns void
language plpgsql security definer
set search_path = ''
as $$
declare
  caller uuid := app_private.require_platform_admin();
  v_email text := lower(btrim(coalesce(p_admin_email, '')));
  v_name text := nullif(btrim(coalesce(p_admin_name, '')), '');
  v_title text := nullif(btrim(coalesce(p_admin_title, '')), '');
  v_invitation uuid;
begin
  update public.workspaces set name = p_company_name where id = p_workspace_id;
  if not found then
    raise exception 'That company no longer exists.' using errcode = 'P0002';
  end if;

  insert into public.subscription_accounts (
    workspace_id, billing_contact_name, billing_contact_email, billing_contact_phone, billing_notes)
  values (p_workspace_id, nullif(btrim(coalesce(p_billing_name, '')), ''),
          nullif(btrim(coalesce(p_billing_email, '')), ''), nullif(btrim(coalesce(p_billing_phone, '')), ''),
          nullif(btrim(coalesce(p_notes, '')), ''))
  on conflict (workspace_id) do update set
    billing_contact_name = excluded.billing_contact_name,
    billing_contact_email = excluded.billing_contact_email,
    billing_contact_phone = excluded.billing_contact_phone,
    billing_notes = excluded.billing_notes;

  if v_email = '' and v_name is null and v_title is null then
    return;
  end if;
  if v_email <> '' and not public.app_valid_email(v_email) then
    raise exception 'Enter a valid first admin email address.' using errcode = '22023';
  end if;

  select i.id into v_invitation
  from public.workspace_invitations i
  where i.workspace_id = p_workspace_id and i.company_role = 'company_admin' and i.status = 'pending'
    and i.expires_at > now()
  order by i.created_at desc, i.id desc
  limit 1
  for update;
  if found then
    update public.workspace_invitations i set
      display_name = v_name,
      job_title = coalesce(v_title, 'Company Admin'),
      access_role = 'director',
      invited_email = case when v_email <> '' then v_email else i.invited_email end
    where i.id = v_invitation;
  elsif v_email <> '' and not exists (
          select 1 from public.workspace_invitations i
          where i.workspace_id = p_workspace_id and i.company_role = 'company_admin') then
    insert into public.workspace_invitations (
      workspace_id, invited_email, company_role, access_role, display_name, job_title, status, invited_by_user_id)
    values (p_workspace_id, v_email, 'company_admin', 'director', v_name, coalesce(v_title, 'Company Admin'),
            'pending', caller);
  end if;
end;
$$;

-- Deletes a customer company. Its projects, members, invitations, account record and every row that
-- names the company or its projects go with it by their foreign keys.
create or replace function public.admin_delete_subscriber_company(p_workspace_id uuid)
returns void
language plpgsql security definer
set search_path = ''
as $$
declare
  caller uuid := app_private.require_platform_admin();
begin
  delete from public.workspaces where id = p_workspace_id;
  if not found then
    raise exception 'That company no longer exists.' using errcode = 'P0002';
  end if;
end;
$$;

revoke all on function public.admin_create_subscriber_company(text, text, text, text, text, text)
  from public, anon, authenticated;
revoke all on function public.admin_update_subscriber_company(uuid, text, text, text, text, text, text, text, text)
  from public, anon, authenticated;
revoke all on function public.admin_delete_subscriber_company(uuid) from public, anon, authenticated;
grant execute on function public.admin_create_subscriber_company(text, text, text, text, text, text) to authenticated;
grant execute on function public.admin_update_subscriber_company(uuid, text, text, text, text, text, text, text, text)
  to authenticated;
grant execute on function public.admin_delete_subscriber_company(uuid) to authenticated;

-- Invitations. A platform administrator may invite the company administrator of any company. Such
-- an invitation still pending for the same address is sent again rather than doubled, so repeated
-- presses keep one invitation; the answer says so (`reused`), and a failed mail then leaves it
-- pending. Other callers keep the company's own rules.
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
  v_platform boolean := false;
  v_reused boolean := false;
  invitation public.workspace_invitations%rowtype;
begin
  v_platform := p_caller is not null and v_company_role = 'company_admin' and v_access_role = 'director'
    and exists (select 1 from public.platform_admins a where a.user_id = p_caller);
  if not v_platform then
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
  elsif not exists (select 1 from public.workspaces w where w.id = p_workspace_id) then
    raise exception 'That company no longer exists.' using errcode = '22023';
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

  if v_platform then
    update public.workspace_invitations i set
      display_name = nullif(btrim(coalesce(p_display_name, '')), ''),
      job_title = nullif(btrim(coalesce(p_job_title, '')), ''),
      expires_at = now() + interval '14 days'
    where i.workspace_id = p_workspace_id and i.invited_email = v_email and i.status = 'pending'
      and i.company_role = 'company_admin'
    returning * into invitation;
    v_reused := found;
  end if;
  if not v_reused then
    insert into public.workspace_invitations (
      workspace_id, invited_email, company_role, access_role, display_name, job_title, contact_phone,
      invited_by_member_id, invited_by_user_id)
    values (
      p_workspace_id, v_email, v_company_role, v_access_role, nullif(btrim(coalesce(p_display_name, '')), ''),
      nullif(btrim(coalesce(p_job_title, '')), ''), nullif(btrim(coalesce(p_contact_phone, '')), ''),
      caller_member.id, p_caller)
    returning * into invitation;
  end if;
  return to_jsonb(invitation) || jsonb_build_object(
    'reused', v_reused,
    'workspace_name', (select w.name from public.workspaces w where w.id = p_workspace_id),
    'existing_user_id', (select u.id from auth.users u where lower(u.email) = v_email limit 1));
end;
$$;
revoke all on function public.app_send_user_invite(uuid, uuid, text, text, text, text, text, text) from public, anon, authenticated;
grant execute on function public.app_send_user_invite(uuid, uuid, text, text, text, text, text, text) to service_role;

-- Account deletion requests: who asked, the workflow's six statuses and its outcome. Three
-- statuses are open; the server stamps when and by whom a request reached a final one.
alter table public.account_deletion_requests
  add column requester_email text,
  add column request_scope text generated always as (scope) stored,
  add column resolution_note text,
  add column resolved_at timestamptz,
  add column resolved_by uuid references auth.users (id) on delete set null;
update public.account_deletion_requests r set requester_email = u.email
from auth.users u where u.id = r.user_id and r.requester_email is null;

alter table public.account_deletion_requests drop constraint account_deletion_requests_status_check;
alter table public.account_deletion_requests add constraint account_deletion_requests_status_check
  check (status in ('pending', 'identity_check', 'scheduled', 'completed', 'declined', 'cancelled'));
drop index public.account_deletion_requests_pending_idx;
create unique index account_deletion_requests_open_idx
  on public.account_deletion_requests (user_id, scope, coalesce(workspace_id, '00000000-0000-0000-0000-000000000000'::uuid))
  where status in ('pending', 'identity_check', 'scheduled');

grant update (status, resolution_note, resolved_at, resolved_by) on public.account_deletion_requests to authenticated;
create policy account_deletion_requests_platform_admin_update on public.account_deletion_requests
  for update to authenticated
  using ((select public.is_platform_admin()))
  with check ((select public.is_platform_admin()));

-- Whatever a client sends, a final status is stamped with the server's clock and the caller, once
-- when it is reached; an open status has no resolution.
create or replace function public.account_deletion_requests_resolution() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if new.status in ('completed', 'declined', 'cancelled') then
    if new.status is distinct from old.status or old.resolved_at is null then
      new.resolved_at := now();
      new.resolved_by := auth.uid();
    else
      new.resolved_at := old.resolved_at;
      new.resolved_by := old.resolved_by;
    end if;
  else
    new.resolved_at := null;
    new.resolved_by := null;
  end if;
  return new;
end;
$$;
revoke all on function public.account_deletion_requests_resolution() from public, anon, authenticated, service_role;
create trigger account_deletion_requests_resolution before update on public.account_deletion_requests
  for each row execute function public.account_deletion_requests_resolution();

-- Files an account-deletion request with the verified caller's e-mail; the server stamps its time.
-- Answers ok and whether an earlier request is still open.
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
             where r.user_id = p_caller and r.scope = v_scope
               and r.status in ('pending', 'identity_check', 'scheduled')
               and r.workspace_id is not distinct from v_workspace) then
    return jsonb_build_object('ok', true, 'alreadyPending', true);
  end if;
  insert into public.account_deletion_requests (user_id, workspace_id, scope, note, requested_at, requester_email)
  values (p_caller, v_workspace, v_scope, nullif(btrim(coalesce(p_note, '')), ''), now(),
          (select u.email from auth.users u where u.id = p_caller));
  return jsonb_build_object('ok', true, 'alreadyPending', false);
end;
$$;
revoke all on function public.app_request_account_deletion(uuid, text, uuid, text) from public, anon, authenticated;
grant execute on function public.app_request_account_deletion(uuid, text, uuid, text) to service_role;
