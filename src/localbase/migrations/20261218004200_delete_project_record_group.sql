-- A report or list of project records (a site survey report and its items, a snag list) is deleted
-- in one statement: every named record of the project goes, or none does.

-- Deletes the named records of the project and answers how many went. Refused (42501) unless the
-- caller may edit the project's records, as the table's delete policy asks; when any named record
-- is not among the project's records (gone already, or another project's) nothing is deleted
-- (P0002).
create or replace function public.delete_project_record_group(p_project_id uuid, p_ids text[]) returns integer
language plpgsql security definer
set search_path = ''
as $$
declare
  v_ids text[];
  v_deleted integer;
begin
  if not public.can_edit_project_feature(p_project_id, 'actions') then
    raise exception 'You do not have permission to delete this project''s records.' using errcode = '42501';
  end if;
  select coalesce(array_agg(distinct x), '{}') into v_ids from unnest(p_ids) x where x is not null;
  if cardinality(v_ids) = 0 then
    return 0;
  end if;
  delete from public.project_action_items r where r.project_id = p_project_id and r.id = any (v_ids);
  get diagnostics v_deleted = row_count;
  if v_deleted <> cardinality(v_ids) then
    raise exception 'Some records were unavailable or deletion was not permitted.' using errcode = 'P0002';
  end if;
  return v_deleted;
end;
$$;

revoke all on function public.delete_project_record_group(uuid, text[]) from public, anon;
grant execute on function public.delete_project_record_group(uuid, text[]) to authenticated, service_role;
