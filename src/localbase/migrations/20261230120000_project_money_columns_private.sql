-- A project's money columns (contract value, original tender sum, purchase order and letter of
-- intent values) are commercial: members read every other column of the row, and these through
-- project_commercial_values(), which answers them only where the caller has the commercial right.
-- A column added to the table later needs its own grant here.
revoke select on public.projects from authenticated;
grant select (id, workspace_id, project_name, job_number, project_visibility, procurement_route, contractor_design,
  design_stage, design_approach, client_name, client_contact_name, client_phone, client_email, client_address,
  site_address, project_start_date, proposed_handover_date, forecast_handover_date, defects_start_date,
  defects_end_date, defects_inspection_date, defects_liability_months, handover_status, delay_notes, status,
  status_changed_at, purchase_order_reference, current_valuation, retention_percentage, certified_percentage,
  project_manager_name, project_manager_phone, project_manager_email, site_manager_name, site_manager_phone,
  site_manager_email, quantity_surveyor_name, quantity_surveyor_phone, quantity_surveyor_email, archived_at,
  archived_by, created_by, created_at, updated_at, creation_request_id) on public.projects to authenticated;

-- A member without the commercial right cannot change what they may not read.
create or replace function app_private.project_money_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if public.app_is_client_write()
     and (new.contract_value, new.original_tender_sum, new.purchase_order_value, new.letter_of_intent_value)
         is distinct from (old.contract_value, old.original_tender_sum, old.purchase_order_value,
                           old.letter_of_intent_value)
     and not public.can_access_project(old.id, 'view_commercial') then
    raise exception 'Only members with commercial access can change a project''s contract values.'
      using errcode = '42501';
  end if;
  return new;
end;
$$;
revoke all on function app_private.project_money_guard() from public, anon, authenticated;
create trigger projects_money_guard before update on public.projects
  for each row execute function app_private.project_money_guard();

-- The variation totals read the money columns through the commercial check: the view keeps its
-- caller's rights on the variation rows, and its sums start from nothing without the right.
create or replace view public.project_variation_financial_summary with (security_invoker = true) as
select
  p.id as project_id,
  p.workspace_id,
  p.project_name,
  p.purchase_order_reference,
  m.original_tender_sum,
  m.purchase_order_value,
  coalesce(m.contract_value, m.original_tender_sum, m.purchase_order_value, 0) as starting_contract_sum,
  coalesce(sum(v.submitted_add_value) filter (where v.approval_status <> 'Withdrawn'), 0) as submitted_add_total,
  coalesce(sum(v.submitted_omit_value) filter (where v.approval_status <> 'Withdrawn'), 0) as submitted_omit_total,
  coalesce(sum(v.approved_add_value) filter (where v.approval_status in ('Approved', 'Part Approved')), 0)
    as approved_add_total,
  coalesce(sum(v.approved_omit_value) filter (where v.approval_status in ('Approved', 'Part Approved')), 0)
    as approved_omit_total,
  coalesce(sum(v.submitted_add_value - v.submitted_omit_value) filter (where v.approval_status = 'Pending'), 0)
    as pending_net_total,
  coalesce(sum(v.submitted_add_value - v.submitted_omit_value) filter (where v.approval_status = 'Rejected'), 0)
    as rejected_net_total,
  coalesce(sum(v.provisional_allowance) filter (where v.provisional_allowance is not null), 0)
    as provisional_allowance_total,
  coalesce(sum(v.approved_add_value - v.approved_omit_value)
             filter (where v.provisional_allowance is not null and v.approval_status in ('Approved', 'Part Approved')), 0)
    as provisional_substantiated_total,
  coalesce(sum(v.approved_add_value - v.approved_omit_value - v.provisional_allowance)
             filter (where v.provisional_allowance is not null and v.approval_status in ('Approved', 'Part Approved')), 0)
    as provisional_movement_total,
  coalesce(sum(v.eot_days_claimed) filter (where v.approval_status <> 'Withdrawn'), 0) as eot_claimed_total,
  coalesce(sum(v.eot_days_approved) filter (where v.approval_status in ('Approved', 'Part Approved')), 0)
    as eot_approved_total,
  coalesce(sum(v.eot_days_claimed) filter (where v.approval_status = 'Pending'), 0) as eot_pending_total,
  coalesce(m.contract_value, m.original_tender_sum, m.purchase_order_value, 0)
    + coalesce(sum(v.approved_add_value - v.approved_omit_value)
                 filter (where v.approval_status in ('Approved', 'Part Approved')), 0) as revised_contract_sum
from public.projects p
join public.variation_logs v on v.project_id = p.id and v.workspace_id = p.workspace_id
left join lateral app_private.project_money(p.id) m on true
group by p.id, m.contract_value, m.original_tender_sum, m.purchase_order_value;

-- A programme move answers the moved row without the money columns to a caller who may not read them.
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
  return to_jsonb(moved) - case when public.can_access_project(p_project_id, 'view_commercial') then array[]::text[]
                              else array['contract_value', 'original_tender_sum', 'purchase_order_value',
                                         'letter_of_intent_value'] end;
end;
$$;
