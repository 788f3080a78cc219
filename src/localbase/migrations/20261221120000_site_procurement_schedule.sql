-- The procurement schedule as the site team reads it. The commercial document is for commercial
-- members only, but every member who may view the project sees the packages: each package's trade,
-- company and contact, site date, lead time, order reference, status and notes, and the trades left
-- out of the schedule. Quoted and order values, and every other key of the document, never leave the
-- database. Null when the project has no document; anyone else is refused (42501).
create or replace function public.site_procurement_schedule(p_project_id uuid) returns jsonb
language plpgsql stable security definer
set search_path = ''
as $$
declare
  c_row_keys constant text[] := array[
    'id', 'trade', 'company_name', 'contact_name', 'contact_number', 'contact_email', 'programme_start_date',
    'lead_time', 'lead_time_unit', 'order_number', 'status', 'notes'];
  v_doc jsonb;
begin
  if not public.can_access_project(p_project_id, 'view') then
    raise exception 'You do not have access to this project.' using errcode = '42501';
  end if;
  select s.statement_json into v_doc from public.commercial_statements s where s.project_id = p_project_id;
  if v_doc is null or jsonb_typeof(v_doc) = 'null' then
    return null;
  end if;
  if jsonb_typeof(v_doc) <> 'object' then
    v_doc := '{}'::jsonb;
  end if;
  return jsonb_build_object(
    'procurement_schedule', (
      select coalesce(jsonb_agg(app_private.jsonb_only_keys(e.value, c_row_keys) order by e.ord), '[]'::jsonb)
      from jsonb_array_elements(app_private.jsonb_list_or_empty(v_doc -> 'procurement_schedule'))
           with ordinality as e(value, ord)
      where jsonb_typeof(e.value) = 'object'),
    'procurement_excluded_trades', app_private.jsonb_list_or_empty(v_doc -> 'procurement_excluded_trades'));
end;
$$;

revoke all on function public.site_procurement_schedule(uuid) from public, anon;
grant execute on function public.site_procurement_schedule(uuid) to authenticated;
