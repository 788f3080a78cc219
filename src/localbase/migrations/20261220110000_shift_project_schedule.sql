-- Moving a project's start from the master programme moves its task rows, its own dates and status
-- and its site-manager cover together: one transaction, so a failure half-way leaves nothing moved
-- and moving again cannot shift some rows twice.

-- The one rule for moving a project's task rows by whole calendar days (absent dates stay absent;
-- the rows' trigger stamps `updated_at`). Runs with the caller's rights, so the policies of
-- `programme_tasks` apply unless a procedure that checked the caller itself runs it.
create or replace function app_private.shift_programme_task_rows(p_project_id uuid, p_days integer) returns integer
language plpgsql
set search_path = ''
as $$
declare
  moved integer;
begin
  update public.programme_tasks
     set start_date = start_date + p_days,
         end_date = end_date + p_days,
         baseline_start_date = baseline_start_date + p_days,
         baseline_end_date = baseline_end_date + p_days
   where project_id = p_project_id;
  get diagnostics moved = row_count;
  return moved;
end;
$$;
revoke all on function app_private.shift_programme_task_rows(uuid, integer) from public, anon;
grant execute on function app_private.shift_programme_task_rows(uuid, integer) to authenticated, service_role;

create or replace function public.shift_programme_task_dates(p_project_id uuid, p_days integer) returns integer
language plpgsql
set search_path = ''
as $$
begin
  if p_project_id is null or p_days is null then
    raise exception 'A project and a number of days are required.' using errcode = '22023';
  end if;
  if p_days = 0 then
    return 0;
  end if;
  if not public.can_write_programme(p_project_id) then
    raise exception 'You do not have permission to change this programme.' using errcode = '42501';
  end if;
  return app_private.shift_programme_task_rows(p_project_id, p_days);
end;
$$;

-- Moves the project's schedule by `p_days`: its start, proposed and forecast hand-over dates and
-- status as the caller worked them out, every task row and every cover period. `p_read_start` is
-- the project's start date as the caller read it (null when it had none): when the project has
-- moved since, the move is refused (40001), so of two editors moving the same project at once one
-- wins and the other reads again. Answers the project row.
create or replace function public.shift_project_schedule(p_project_id uuid, p_days integer, p_new_start date,
                                                         p_new_completion date, p_status text, p_read_start date)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  project public.projects%rowtype;
  moved public.projects%rowtype;
begin
  if p_project_id is null or p_days is null or p_new_start is null or p_new_completion is null then
    raise exception 'A project, a number of days and the new dates are required.' using errcode = '22023';
  end if;
  select * into project from public.projects p where p.id = p_project_id for update;
  if not found or not coalesce(app_private.can_edit_master_programme_project(project.id, project.workspace_id),
                               false) then
    raise exception 'You do not have permission to move this project''s programme.' using errcode = '42501';
  end if;
  if p_status is null or not (p_status = project.status or (project.status = 'Planned' and p_status = 'Active')) then
    raise exception 'A programme move keeps the project''s status, or starts a planned project.'
      using errcode = '22023';
  end if;
  if project.project_start_date is distinct from p_read_start then
    raise exception 'The project''s dates changed meanwhile. Refresh and try again.' using errcode = '40001';
  end if;

  update public.projects
     set project_start_date = p_new_start,
         proposed_handover_date = p_new_completion,
         forecast_handover_date = p_new_completion,
         status = p_status,
         status_changed_at = case when p_status is distinct from project.status then now() else status_changed_at end
   where id = p_project_id
  returning * into moved;
  update public.project_site_manager_cover
     set start_date = start_date + p_days,
         end_date = end_date + p_days
   where project_id = p_project_id;
  perform app_private.shift_programme_task_rows(p_project_id, p_days);
  return to_jsonb(moved);
end;
$$;
revoke all on function public.shift_project_schedule(uuid, integer, date, date, text, date) from public, anon;
grant execute on function public.shift_project_schedule(uuid, integer, date, date, text, date)
  to authenticated, service_role;
