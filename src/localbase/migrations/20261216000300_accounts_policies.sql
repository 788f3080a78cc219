-- Row-level security of the account tables, and the guard triggers for the rules a policy cannot
-- state (which columns change, and how).

-- workspaces: members and platform administrators read; company administrators rename.
-- New workspaces come from sign-up only.
create policy workspaces_select on public.workspaces for select
  using (public.has_workspace_membership(id) or public.is_platform_admin());
create policy workspaces_update on public.workspaces for update
  using (public.is_company_admin(id)) with check (public.is_company_admin(id));

create or replace function public.workspaces_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if public.app_is_client_write() and (new.created_by is distinct from old.created_by
                                       or new.self_serve is distinct from old.self_serve
                                       or new.created_at is distinct from old.created_at) then
    raise exception 'The creator of a workspace cannot be changed.' using errcode = '42501';
  end if;
  return new;
end;
$$;
create trigger workspaces_guard before update on public.workspaces
  for each row execute function public.workspaces_guard();

-- profiles: the user, the people they work with, and platform administrators read; the user edits
-- their own names. Legal acceptance is the server's record and does not change.
create policy profiles_select on public.profiles for select
  using (id = auth.uid()
         or public.is_platform_admin()
         or exists (select 1 from public.workspace_members m
                    where m.user_id = profiles.id and public.has_workspace_membership(m.workspace_id)
                      and not public.app_is_removed_status(m.status)));
create policy profiles_update on public.profiles for update
  using (id = auth.uid()) with check (id = auth.uid());

create or replace function public.profiles_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if public.app_is_client_write() and (
       new.id is distinct from old.id or new.email is distinct from old.email
       or new.terms_url is distinct from old.terms_url or new.terms_version is distinct from old.terms_version
       or new.terms_document_sha256 is distinct from old.terms_document_sha256
       or new.privacy_url is distinct from old.privacy_url or new.privacy_version is distinct from old.privacy_version
       or new.legal_acceptance_client_recorded_at is distinct from old.legal_acceptance_client_recorded_at
       or new.legal_accepted_at is distinct from old.legal_accepted_at
       or new.created_at is distinct from old.created_at) then
    raise exception 'The legal acceptance record of a profile cannot be changed.' using errcode = '42501';
  end if;
  return new;
end;
$$;
create trigger profiles_guard before update on public.profiles
  for each row execute function public.profiles_guard();

-- workspace_members: members read their company team; the user reads their own rows; platform
-- administrators read all. Rows are changed by administrators and user managers under the guard
-- below, or by the member for their own contact details. Nothing is ever deleted.
create policy workspace_members_select on public.workspace_members for select
  using (user_id = auth.uid() or public.has_workspace_membership(workspace_id) or public.is_platform_admin());
create policy workspace_members_update on public.workspace_members for update
  using (user_id = auth.uid() or public.can_manage_workspace_users(workspace_id))
  with check (user_id = auth.uid() or public.can_manage_workspace_users(workspace_id));

-- Counts the other active administrators of a workspace, holding the workspace row so that two
-- concurrent demotions cannot both see the other as the remaining administrator.
create or replace function public.app_other_active_admins(p_workspace_id uuid, p_member_id uuid) returns integer
language plpgsql security definer
set search_path = ''
as $$
declare
  n integer;
begin
  if not public.has_workspace_membership(p_workspace_id) then
    raise exception 'You are not a member of this workspace.' using errcode = '42501';
  end if;
  perform 1 from public.workspaces w where w.id = p_workspace_id for update;
  select count(*) into n from public.workspace_members m
  where m.workspace_id = p_workspace_id and m.id <> p_member_id
    and public.app_is_active_status(m.status) and public.app_is_admin_role(m.company_role, m.role);
  return n;
end;
$$;
revoke all on function public.app_other_active_admins(uuid, uuid) from public, anon;
grant execute on function public.app_other_active_admins(uuid, uuid) to authenticated, service_role;

create or replace function public.workspace_members_guard() returns trigger
language plpgsql
set search_path = ''
as $$
declare
  caller_admin boolean;
  was_admin boolean := public.app_is_admin_role(old.company_role, old.role);
  becomes_admin boolean := public.app_is_admin_role(new.company_role, new.role);
  privileged_change boolean;
begin
  if not public.app_is_client_write() then
    return new;
  end if;
  if new.id is distinct from old.id or new.workspace_id is distinct from old.workspace_id
     or new.user_id is distinct from old.user_id or new.created_at is distinct from old.created_at then
    raise exception 'A membership cannot be moved to another workspace or user.' using errcode = '42501';
  end if;
  caller_admin := public.is_company_admin(old.workspace_id);
  privileged_change :=
       new.role is distinct from old.role or new.company_role is distinct from old.company_role
    or new.access_role is distinct from old.access_role or new.job_title is distinct from old.job_title
    or new.status is distinct from old.status or new.manager_member_id is distinct from old.manager_member_id
    or new.can_view_commercial is distinct from old.can_view_commercial
    or new.can_manage_programme is distinct from old.can_manage_programme
    or new.can_manage_variations is distinct from old.can_manage_variations
    or new.can_manage_delays is distinct from old.can_manage_delays
    or new.can_approve_reports is distinct from old.can_approve_reports
    or new.can_manage_users is distinct from old.can_manage_users
    or new.can_assign_projects is distinct from old.can_assign_projects;

  if old.user_id = auth.uid() then
    if public.app_is_removed_status(new.status) and not public.app_is_removed_status(old.status) then
      raise exception 'You cannot remove your own access.' using errcode = '42501';
    end if;
    if privileged_change and not caller_admin then
      raise exception 'You do not have permission to change your own role or access.' using errcode = '42501';
    end if;
  elsif not public.can_manage_workspace_users(old.workspace_id) then
    raise exception 'You do not have permission to change team members.' using errcode = '42501';
  elsif not caller_admin then
    if was_admin then
      raise exception 'Managers cannot edit contractor admin users.' using errcode = '42501';
    end if;
    if becomes_admin then
      raise exception 'Only contractor admins can create another admin.' using errcode = '42501';
    end if;
  end if;

  if was_admin and public.app_is_active_status(old.status)
     and not (becomes_admin and public.app_is_active_status(new.status)) then
    if public.app_other_active_admins(old.workspace_id, old.id) = 0 then
      raise exception 'Add another company admin before removing the last admin.' using errcode = '23514';
    end if;
  end if;
  return new;
end;
$$;
create trigger workspace_members_guard before update on public.workspace_members
  for each row execute function public.workspace_members_guard();

-- projects: the company's members see what their role or assignments allow; platform
-- administrators see everything (support view). Writers need the matching assignment flag.
create policy projects_select on public.projects for select
  using (public.is_platform_admin()
         or (public.is_active_workspace_member(workspace_id)
             and (public.is_project_creator_with_access(id, created_by) or public.has_project_access(id, workspace_id, 'view'))));
create policy projects_insert on public.projects for insert
  with check (public.is_active_workspace_member(workspace_id));
create policy projects_update on public.projects for update
  using (public.is_active_workspace_member(workspace_id)
         and (public.is_project_creator_with_access(id, created_by) or public.has_project_access(id, workspace_id, 'edit')))
  with check (public.is_active_workspace_member(workspace_id)
              and (public.is_project_creator_with_access(id, created_by) or public.has_project_access(id, workspace_id, 'edit')));
create policy projects_delete on public.projects for delete
  using (public.can_allocate_workspace_projects(workspace_id));

-- Whatever keeps a project from being completed, or null when it may be completed: the defects
-- workflow must be completed with at least one hand-over document on record.
create or replace function public.project_completion_problem(p_project_id uuid) returns text
language plpgsql stable security definer
set search_path = ''
as $$
declare
  raw text;
  doc jsonb;
  stage text;
  documents integer := 0;
  refusal constant text := 'Complete the defects workflow and record the hand-over documents before completing this project.';
begin
  if to_regclass('public.app_settings') is null then
    return refusal;
  end if;
  begin
    execute 'select value::text from public.app_settings where id = $1'
      into raw using 'project:' || p_project_id::text || ':defects_workflow';
    doc := raw::jsonb;
    if jsonb_typeof(doc) = 'string' then
      doc := (doc #>> '{}')::jsonb;
    end if;
  exception when others then
    return refusal;
  end;
  if doc is null or jsonb_typeof(doc) <> 'object' then
    return refusal;
  end if;
  stage := lower(btrim(coalesce(doc ->> 'stage', '')));
  if jsonb_typeof(doc -> 'handoverDocuments') = 'array' then
    documents := jsonb_array_length(doc -> 'handoverDocuments');
  elsif jsonb_typeof(doc -> 'completionEvidence') = 'object' then
    documents := 1;
  end if;
  if stage <> 'completed' or documents = 0 then
    return refusal;
  end if;
  return null;
end;
$$;
revoke all on function public.project_completion_problem(uuid) from public, anon;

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
  end if;
  -- Completion is reached only through the procedures that validate it.
  if new.status = 'Completed' and (tg_op = 'INSERT' or old.status is distinct from 'Completed') then
    problem := coalesce(public.project_completion_problem(new.id),
                        'Complete the project from its completion steps so that the completion is validated.');
    raise exception '%', problem using errcode = '23514';
  end if;
  return new;
end;
$$;
create trigger projects_guard before insert or update on public.projects
  for each row execute function public.projects_guard();

-- project_assignments: the company's active members read them; allocators, and members whose
-- assignment lets them assign users to that project, write them. Nobody creates or widens an
-- assignment that grants themselves (guard below).
create policy project_assignments_select on public.project_assignments for select
  using (public.is_platform_admin()
         or public.is_own_assignee(member_id, user_id)
         or public.is_active_workspace_member(workspace_id));
create policy project_assignments_insert on public.project_assignments for insert
  with check (public.can_allocate_workspace_projects(workspace_id)
              or public.has_project_access(project_id, workspace_id, 'assign_users'));
create policy project_assignments_update on public.project_assignments for update
  using (public.can_allocate_workspace_projects(workspace_id)
         or public.has_project_access(project_id, workspace_id, 'assign_users'))
  with check (public.can_allocate_workspace_projects(workspace_id)
              or public.has_project_access(project_id, workspace_id, 'assign_users'));

create or replace function public.app_assignment_consistent(p_project_id uuid, p_workspace_id uuid,
                                                            p_member_id uuid, p_user_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (select 1 from public.projects p where p.id = p_project_id and p.workspace_id = p_workspace_id)
     and (p_member_id is null or exists (
           select 1 from public.workspace_members m
           where m.id = p_member_id and m.workspace_id = p_workspace_id
             and (p_user_id is null or m.user_id = p_user_id)))
$$;
revoke all on function public.app_assignment_consistent(uuid, uuid, uuid, uuid) from public, anon;

create or replace function public.project_assignments_guard() returns trigger
language plpgsql
set search_path = ''
as $$
declare
  widened boolean;
begin
  if not public.app_is_client_write() then
    return new;
  end if;
  if not public.app_assignment_consistent(new.project_id, new.workspace_id, new.member_id, new.user_id) then
    raise exception 'The assignment does not match its project and member.' using errcode = '23514';
  end if;
  if tg_op = 'INSERT' then
    if public.is_own_assignee(new.member_id, new.user_id) then
      raise exception 'You do not have permission to assign yourself to a project.' using errcode = '42501';
    end if;
    return new;
  end if;
  if new.project_id is distinct from old.project_id or new.workspace_id is distinct from old.workspace_id then
    raise exception 'An assignment cannot be moved to another project.' using errcode = '42501';
  end if;
  if public.is_own_assignee(old.member_id, old.user_id) or public.is_own_assignee(new.member_id, new.user_id) then
    widened := (old.revoked_at is not null and new.revoked_at is null)
      or new.member_id is distinct from old.member_id or new.user_id is distinct from old.user_id
      or (new.assignment_scope is distinct from old.assignment_scope
          and new.assignment_scope in ('primary_manager', 'shared_manager'))
      or (new.can_view and not old.can_view) or (new.can_edit and not old.can_edit)
      or (new.can_view_commercial and not old.can_view_commercial)
      or (new.can_update_programme and not old.can_update_programme)
      or (new.can_manage_variations and not old.can_manage_variations)
      or (new.can_manage_delays and not old.can_manage_delays)
      or (new.can_assign_users and not old.can_assign_users)
      or (new.can_generate_reports and not old.can_generate_reports)
      or (new.can_send_client_links and not old.can_send_client_links);
    if widened then
      raise exception 'You do not have permission to widen your own project access.' using errcode = '42501';
    end if;
  end if;
  return new;
end;
$$;
create trigger project_assignments_guard before insert or update on public.project_assignments
  for each row execute function public.project_assignments_guard();

-- project_assignment_audit: append-only; allocators read and write their company's trail.
create policy project_assignment_audit_select on public.project_assignment_audit for select
  using (public.can_allocate_workspace_projects(workspace_id) or public.is_platform_admin());
create policy project_assignment_audit_insert on public.project_assignment_audit for insert
  with check (public.can_allocate_workspace_projects(workspace_id)
              or (project_id is not null and public.has_project_access(project_id, workspace_id, 'assign_users')));

create or replace function public.project_assignment_audit_stamp() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if public.app_is_client_write() then
    new.changed_by_user_id := auth.uid();
    new.created_at := now();
  end if;
  return new;
end;
$$;
create trigger project_assignment_audit_stamp before insert on public.project_assignment_audit
  for each row execute function public.project_assignment_audit_stamp();

-- workspace_invitations: the team managers of the company and the invitee read them; team
-- managers cancel them. Invitations are created by the invitation function only.
create policy workspace_invitations_select on public.workspace_invitations for select
  using (public.can_manage_workspace_users(workspace_id)
         or public.workspace_company_role(workspace_id) in ('company_admin', 'manager')
         or public.is_platform_admin()
         or invited_email = lower(btrim(coalesce(auth.jwt() ->> 'email', ''))));
create policy workspace_invitations_update on public.workspace_invitations for update
  using (public.can_manage_workspace_users(workspace_id))
  with check (public.can_manage_workspace_users(workspace_id));

create or replace function public.workspace_invitations_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if public.app_is_client_write() then
    if new.status <> 'cancelled' or old.status <> 'pending' then
      raise exception 'Only a pending invitation can be cancelled.' using errcode = '42501';
    end if;
    if (to_jsonb(new) - array['status', 'updated_at']) <> (to_jsonb(old) - array['status', 'updated_at']) then
      raise exception 'An invitation can only be cancelled.' using errcode = '42501';
    end if;
  end if;
  return new;
end;
$$;
create trigger workspace_invitations_guard before update on public.workspace_invitations
  for each row execute function public.workspace_invitations_guard();

-- account_deletion_requests: the requester reads their own; requests are recorded by the
-- account-deletion function.
create policy account_deletion_requests_select on public.account_deletion_requests for select
  using (user_id = auth.uid() or public.is_platform_admin());

-- platform_admins and subscriber_usage_days: no client access (procedures only).

revoke delete on public.workspace_members, public.project_assignment_audit, public.profiles,
  public.workspaces, public.workspace_invitations, public.platform_admins, public.account_deletion_requests,
  public.subscriber_usage_days from anon, authenticated;
revoke all on public.platform_admins, public.subscriber_usage_days from anon, authenticated;
revoke all on public.workspaces, public.profiles, public.workspace_members, public.projects,
  public.project_assignments, public.project_assignment_audit, public.workspace_invitations,
  public.account_deletion_requests from anon;
revoke truncate, references, trigger on public.workspaces, public.profiles, public.workspace_members, public.projects,
  public.project_assignments, public.project_assignment_audit, public.workspace_invitations,
  public.account_deletion_requests from authenticated;
