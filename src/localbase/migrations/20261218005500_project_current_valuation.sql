-- The financial statement screen writes the project's current valuation after each save. Members
-- who may open the commercial document often lack the project's edit flag, and a plain update of
-- `projects` then changes no row without saying so. This procedure writes that one column for
-- whoever passes both checks of the commercial document's policies and refuses everyone else.

create or replace function public.set_project_current_valuation(p_project_id uuid, p_value numeric)
returns void
language plpgsql security definer
set search_path = ''
as $$
begin
  if p_project_id is null
     or not public.can_access_project(p_project_id, 'view_commercial')
     or not app_private.can_read_commercial_document(p_project_id) then
    raise exception 'You do not have permission to update this project''s valuation.' using errcode = '42501';
  end if;
  update public.projects p set current_valuation = p_value where p.id = p_project_id;
end;
$$;

revoke all on function public.set_project_current_valuation(uuid, numeric) from public, anon, service_role;
grant execute on function public.set_project_current_valuation(uuid, numeric) to authenticated;
