-- A step of the backend that assigns a project's creator before the creator's own assignment does:
-- for projects named "Prior assignment check" it gives the creator a view-only row, so that tests
-- see what the creator's assignment makes of an assignment that is already there.
create or replace function public.test_prior_project_assignment() returns trigger
language plpgsql security definer
set search_path = ''
as $$
begin
  if new.project_name = 'Prior assignment check' and new.created_by is not null then
    insert into public.project_assignments (project_id, workspace_id, member_id, user_id, assignment_role,
                                            assignment_company_role, assignment_scope, can_view, can_edit,
                                            can_view_commercial, can_update_programme, can_manage_variations,
                                            can_manage_delays, can_assign_users, can_generate_reports,
                                            can_send_client_links, revoked_at)
    select new.id, new.workspace_id, m.id, new.created_by, 'client', 'user', 'assigned_user', true, false, false,
           false, false, false, false, false, false, now()
      from public.workspace_members m
     where m.workspace_id = new.workspace_id and m.user_id = new.created_by
     limit 1;
  end if;
  return new;
end;
$$;
revoke all on function public.test_prior_project_assignment() from public, anon, authenticated;
-- Named to run before the creator's assignment (triggers of one event run in name order).
drop trigger if exists projects_a_test_prior_assignment on public.projects;
create trigger projects_a_test_prior_assignment after insert on public.projects
  for each row execute function public.test_prior_project_assignment();
