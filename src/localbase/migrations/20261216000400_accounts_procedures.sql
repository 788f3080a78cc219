-- Procedures and triggers of accounts and workspaces: profiles and self-serve workspaces from
-- sign-up, invitation acceptance, the creator's project assignment, the administrator repair,
-- usage days and project status changes.

-- Turns every pending, unexpired invitation of a confirmed e-mail address into a membership.
create or replace function public.app_accept_invitations(p_user_id uuid, p_email text) returns integer
language plpgsql security definer
set search_path = ''
as $$
declare
  inv record;
  accepted integer := 0;
  email text := lower(btrim(coalesce(p_email, '')));
begin
  if p_user_id is null or email = '' then
    return 0;
  end if;
  for inv in
    select * from public.workspace_invitations i
    where i.invited_email = email and i.status = 'pending'
    order by i.created_at
    for update
  loop
    if inv.expires_at <= now() then
      update public.workspace_invitations set status = 'expired' where id = inv.id;
      continue;
    end if;
    if not exists (select 1 from public.workspace_members m
                   where m.workspace_id = inv.workspace_id and m.user_id = p_user_id
                     and not public.app_is_removed_status(m.status)) then
      insert into public.workspace_members (
        workspace_id, user_id, role, company_role, access_role, status, job_title, contact_phone,
        invited_email, display_name, can_manage_users, can_assign_projects)
      values (
        inv.workspace_id, p_user_id, 'member', inv.company_role, inv.access_role, 'active', inv.job_title,
        inv.contact_phone, inv.invited_email, inv.display_name,
        public.app_is_admin_role(inv.company_role, null),
        public.app_is_manager_role(inv.company_role, null));
    end if;
    update public.workspace_invitations
      set status = 'accepted', accepted_at = now(), accepted_by_user_id = p_user_id
      where id = inv.id;
    accepted := accepted + 1;
  end loop;
  return accepted;
end;
$$;
revoke all on function public.app_accept_invitations(uuid, text) from public, anon, authenticated;

-- A new account: its profile from the sign-up metadata, then either the invitations waiting for
-- its (confirmed) address or, for a self-serve sign-up, its own workspace with the user as its
-- company administrator.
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
    if user_row ->> 'email_confirmed_at' is not null then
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

create trigger on_auth_user_created after insert on auth.users
  for each row execute function public.app_handle_new_user();

-- An invited account confirms its address (by the invitation link) or signs in: its waiting
-- invitations become memberships.
create or replace function public.app_handle_user_confirmed() returns trigger
language plpgsql security definer
set search_path = ''
as $$
declare
  now_row jsonb := to_jsonb(new);
  was_row jsonb := to_jsonb(old);
begin
  if now_row ->> 'email_confirmed_at' is not null
     and (was_row ->> 'email_confirmed_at' is null
          or (now_row ->> 'last_sign_in_at') is distinct from (was_row ->> 'last_sign_in_at')) then
    perform public.app_accept_invitations(new.id, new.email);
  end if;
  return new;
end;
$$;

create trigger on_auth_user_confirmed after update on auth.users
  for each row execute function public.app_handle_user_confirmed();

-- The creator of a project is assigned to it by the database, with the rights their membership
-- gives; the client's own upsert of the same row is then redundant.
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
  insert into public.project_assignments (
    project_id, workspace_id, member_id, user_id, assignment_role, assignment_company_role, assignment_scope,
    can_view, can_edit, can_view_commercial, can_update_programme, can_manage_variations, can_manage_delays,
    can_assign_users, can_generate_reports, can_send_client_links, assigned_by_member_id)
  values (
    new.id, new.workspace_id, m.id, creator, access_role, company_role,
    case when is_user then 'assigned_user' else 'primary_manager' end,
    true, true, true, true, true, true, not is_user, true, true, m.id)
  on conflict do nothing;
  return new;
end;
$$;

create trigger projects_assign_creator after insert on public.projects
  for each row execute function public.app_assign_project_creator();

-- Repairs the creator of a self-serve workspace that has lost every active administrator (for
-- example an account from before administrators were recorded). It never grants anything to
-- anyone else and changes nothing when an active administrator exists. Answers whether it
-- repaired.
create or replace function public.ensure_self_serve_company_admin_access(p_workspace_id uuid) returns boolean
language plpgsql security definer
set search_path = ''
as $$
declare
  caller uuid := auth.uid();
  member_id uuid;
  email text;
begin
  if caller is null then
    return false;
  end if;
  perform 1 from public.workspaces w
  where w.id = p_workspace_id and w.created_by = caller and w.self_serve
  for update;
  if not found then
    return false;
  end if;
  if exists (select 1 from public.workspace_members m
             where m.workspace_id = p_workspace_id and public.app_is_active_status(m.status)
               and public.app_is_admin_role(m.company_role, m.role)) then
    return false;
  end if;
  -- A creator who was removed from their company stays removed.
  if exists (select 1 from public.workspace_members m
             where m.workspace_id = p_workspace_id and m.user_id = caller
               and public.app_is_removed_status(m.status)) then
    return false;
  end if;
  select m.id into member_id from public.workspace_members m
  where m.workspace_id = p_workspace_id and m.user_id = caller
  order by m.created_at desc limit 1;
  if member_id is null then
    select lower(u.email) into email from auth.users u where u.id = caller;
    insert into public.workspace_members (workspace_id, user_id, role, company_role, access_role, status,
                                          invited_email, can_manage_users, can_assign_projects)
    values (p_workspace_id, caller, 'owner', 'company_admin', 'director', 'active', email, true, true);
  else
    update public.workspace_members
      set company_role = 'company_admin', status = 'active', can_manage_users = true, can_assign_projects = true
      where id = member_id;
  end if;
  return true;
end;
$$;

-- Records that the caller worked in a workspace today, on a device group.
create or replace function public.record_subscriber_usage_day(p_workspace_id uuid, p_device_group text default 'desktop')
returns void
language plpgsql security definer
set search_path = ''
as $$
declare
  caller uuid := auth.uid();
  device text := lower(btrim(coalesce(p_device_group, '')));
begin
  if caller is null or not public.is_active_workspace_member(p_workspace_id) then
    raise exception 'Only an active member of the workspace can record its usage.' using errcode = '42501';
  end if;
  if device !~ '^[a-z][a-z0-9_]{0,31}$' then
    raise exception 'Unknown device group.' using errcode = '22023';
  end if;
  insert into public.subscriber_usage_days as d (workspace_id, user_id, usage_date, device_group)
  values (p_workspace_id, caller, (now() at time zone 'utc')::date, device)
  on conflict (workspace_id, user_id, usage_date, device_group)
  do update set last_seen_at = now(), report_count = d.report_count + 1;
  update public.workspace_members m set last_seen_at = now()
  where m.workspace_id = p_workspace_id and m.user_id = caller and public.app_is_active_status(m.status);
end;
$$;

-- Changes a project's status; completion is validated first. Answers the stored id and status.
create or replace function public.update_project_status(p_project_id uuid, p_status text) returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  project public.projects%rowtype;
  problem text;
begin
  select * into project from public.projects p where p.id = p_project_id for update;
  if not found or not (public.is_active_workspace_member(project.workspace_id)
                       and (public.is_project_creator_with_access(project.id, project.created_by)
                            or public.has_project_access(project.id, project.workspace_id, 'edit'))) then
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

revoke all on function public.is_platform_admin() from public;
revoke all on function public.ensure_self_serve_company_admin_access(uuid) from public, anon;
revoke all on function public.record_subscriber_usage_day(uuid, text) from public, anon;
revoke all on function public.update_project_status(uuid, text) from public, anon;
grant execute on function public.is_platform_admin() to anon, authenticated, service_role;
grant execute on function public.ensure_self_serve_company_admin_access(uuid) to authenticated, service_role;
grant execute on function public.record_subscriber_usage_day(uuid, text) to authenticated, service_role;
grant execute on function public.update_project_status(uuid, text) to authenticated, service_role;
revoke all on function public.app_handle_new_user() from public, anon, authenticated;
revoke all on function public.app_handle_user_confirmed() from public, anon, authenticated;
revoke all on function public.app_assign_project_creator() from public, anon, authenticated;

-- A removed member keeps their row, and loses their project assignments with it.
create or replace function public.app_revoke_removed_member_assignments() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  if public.app_is_removed_status(new.status) and not public.app_is_removed_status(old.status) then
    update public.project_assignments a set revoked_at = now()
    where a.workspace_id = new.workspace_id and a.revoked_at is null
      and (a.member_id = new.id
           or (a.user_id = new.user_id and not exists (
                 select 1 from public.workspace_members m
                 where m.workspace_id = new.workspace_id and m.user_id = new.user_id and m.id <> new.id
                   and not public.app_is_removed_status(m.status))));
  end if;
  return new;
end;
$$;
revoke all on function public.app_revoke_removed_member_assignments() from public, anon, authenticated;

create trigger workspace_members_revoke_on_removal after update of status on public.workspace_members
  for each row execute function public.app_revoke_removed_member_assignments();
