-- A tender handed over to delivery is won: the promotion that turns its planning project into a
-- delivery project also marks the tender row won, in the same update that names the won project, so
-- a reloaded tender reads as what the pipeline showed after the hand-over. A second promotion answers
-- the same project (the planning workspace is ensured, never made twice).
create or replace function public.promote_tender_planning_workspace(p_tender_id uuid) returns uuid
language plpgsql security definer
set search_path = ''
as $$
declare
  planning_id uuid := public.ensure_tender_planning_workspace(p_tender_id);
  t public.intelligence_tenders;
begin
  select * into t from public.intelligence_tenders where id = p_tender_id;
  update public.projects p
     set project_visibility = 'delivery',
         project_manager_name = coalesce(nullif(btrim(t.proposed_project_manager), ''), p.project_manager_name),
         project_start_date = coalesce(t.proposed_start_date, p.project_start_date),
         proposed_handover_date = coalesce(t.proposed_handover_date, p.proposed_handover_date),
         updated_at = now()
   where p.id = planning_id;
  update public.intelligence_tenders
     set won_project_id = planning_id, status = 'won', updated_at = now()
   where id = t.id;
  return planning_id;
end;
$$;
