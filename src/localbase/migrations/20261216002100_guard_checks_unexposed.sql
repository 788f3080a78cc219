-- Checks that the guard triggers need, out of reach of the API: the REST interface calls only
-- functions of the public schema, so these live in a schema of their own. Signed-in users may run
-- them (the guards run as the writing user) but cannot call them. The public versions, which any
-- signed-in user could call to learn about another company's projects and members, are withdrawn.
create schema if not exists app_private;
revoke all on schema app_private from public;
grant usage on schema app_private to authenticated, service_role;

-- An assignment belongs to a project of its workspace, and while it is live it is held by a
-- member of that workspace (not a removed one): a project is never handed to someone outside the
-- company that owns it.
create or replace function app_private.assignment_consistent(
  p_project_id uuid, p_workspace_id uuid, p_member_id uuid, p_user_id uuid, p_live boolean)
returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (select 1 from public.projects p where p.id = p_project_id and p.workspace_id = p_workspace_id)
     and (p_member_id is null or exists (
           select 1 from public.workspace_members m
           where m.id = p_member_id and m.workspace_id = p_workspace_id
             and (p_user_id is null or m.user_id = p_user_id)
             and (not p_live or not public.app_is_removed_status(m.status))))
     and (not p_live or p_user_id is null or exists (
           select 1 from public.workspace_members m
           where m.workspace_id = p_workspace_id and m.user_id = p_user_id
             and not public.app_is_removed_status(m.status)))
$$;

create or replace function app_private.project_completion_problem(p_project_id uuid) returns text
language sql stable security definer
set search_path = ''
as $$ select public.project_completion_problem(p_project_id) $$;

revoke all on function app_private.assignment_consistent(uuid, uuid, uuid, uuid, boolean) from public, anon;
revoke all on function app_private.project_completion_problem(uuid) from public, anon;
grant execute on function app_private.assignment_consistent(uuid, uuid, uuid, uuid, boolean)
  to authenticated, service_role;
grant execute on function app_private.project_completion_problem(uuid) to authenticated, service_role;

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
    problem := coalesce(app_private.project_completion_problem(new.id),
                        'Complete the project from its completion steps so that the completion is validated.');
    raise exception '%', problem using errcode = '23514';
  end if;
  return new;
end;
$$;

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
  if not app_private.assignment_consistent(new.project_id, new.workspace_id, new.member_id, new.user_id,
                                           new.revoked_at is null) then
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

-- Functions no client has any business calling: only procedures running as their owner, and
-- the service role, use them.
revoke all on function public.app_assignment_consistent(uuid, uuid, uuid, uuid) from public, anon, authenticated;
revoke all on function public.project_completion_problem(uuid) from public, anon, authenticated;
revoke all on function public.app_valid_email(text) from public, anon, authenticated;
