-- The money columns of a project (contract value, original tender sum, purchase order and letter
-- of intent values) for the members with its commercial right, so that a reader need not take them
-- from the row.
-- The money columns of one project, for a caller with its commercial right; no row otherwise.
create or replace function app_private.project_money(p_project_id uuid)
returns table (contract_value numeric, original_tender_sum numeric, purchase_order_value numeric,
               letter_of_intent_value numeric)
language sql stable security definer
set search_path = ''
as $$
  select p.contract_value, p.original_tender_sum, p.purchase_order_value, p.letter_of_intent_value
    from public.projects p
   where p.id = p_project_id and public.can_access_project(p.id, 'view_commercial')
$$;
revoke all on function app_private.project_money(uuid) from public, anon;
grant execute on function app_private.project_money(uuid) to authenticated, service_role;

-- The money columns of the projects named, those the caller has the commercial right to.
create or replace function public.project_commercial_values(p_project_ids uuid[])
returns table (project_id uuid, contract_value numeric, original_tender_sum numeric, purchase_order_value numeric,
               letter_of_intent_value numeric)
language sql stable security definer
set search_path = ''
as $$
  select p.id, p.contract_value, p.original_tender_sum, p.purchase_order_value, p.letter_of_intent_value
    from public.projects p
   where p.id = any (p_project_ids) and public.can_access_project(p.id, 'view_commercial')
$$;
revoke all on function public.project_commercial_values(uuid[]) from public, anon;
grant execute on function public.project_commercial_values(uuid[]) to authenticated, service_role;

