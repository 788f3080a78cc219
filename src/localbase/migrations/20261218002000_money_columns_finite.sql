-- Money figures are finite. numeric takes 'NaN' and '±Infinity', and one such value turns every sum
-- it joins (the variation financial summary, portfolio totals, retention owed) into NaN. The
-- percentages and the tender margin that multiply those sums are held to the same rule. Values
-- already stored that are not finite are dropped first: to null where the column takes null, to
-- the column's default of 0 where it does not.

update public.projects set contract_value = null where contract_value in ('NaN', 'Infinity', '-Infinity');
update public.projects set original_tender_sum = null where original_tender_sum in ('NaN', 'Infinity', '-Infinity');
update public.projects set purchase_order_value = null where purchase_order_value in ('NaN', 'Infinity', '-Infinity');
update public.projects set letter_of_intent_value = null where letter_of_intent_value in ('NaN', 'Infinity', '-Infinity');
update public.projects set current_valuation = null where current_valuation in ('NaN', 'Infinity', '-Infinity');
update public.projects set retention_percentage = null where retention_percentage in ('NaN', 'Infinity', '-Infinity');
update public.projects set certified_percentage = null where certified_percentage in ('NaN', 'Infinity', '-Infinity');

alter table public.projects
  add constraint projects_contract_value_finite
    check (contract_value not in ('NaN', 'Infinity', '-Infinity')),
  add constraint projects_original_tender_sum_finite
    check (original_tender_sum not in ('NaN', 'Infinity', '-Infinity')),
  add constraint projects_purchase_order_value_finite
    check (purchase_order_value not in ('NaN', 'Infinity', '-Infinity')),
  add constraint projects_letter_of_intent_value_finite
    check (letter_of_intent_value not in ('NaN', 'Infinity', '-Infinity')),
  add constraint projects_current_valuation_finite
    check (current_valuation not in ('NaN', 'Infinity', '-Infinity')),
  add constraint projects_retention_percentage_finite
    check (retention_percentage not in ('NaN', 'Infinity', '-Infinity')),
  add constraint projects_certified_percentage_finite
    check (certified_percentage not in ('NaN', 'Infinity', '-Infinity'));

update public.variation_logs set submitted_add_value = 0 where submitted_add_value in ('NaN', 'Infinity', '-Infinity');
update public.variation_logs set submitted_omit_value = 0 where submitted_omit_value in ('NaN', 'Infinity', '-Infinity');
update public.variation_logs set approved_add_value = 0 where approved_add_value in ('NaN', 'Infinity', '-Infinity');
update public.variation_logs set approved_omit_value = 0 where approved_omit_value in ('NaN', 'Infinity', '-Infinity');
update public.variation_logs set provisional_allowance = null where provisional_allowance in ('NaN', 'Infinity', '-Infinity');

alter table public.variation_logs
  add constraint variation_logs_submitted_add_value_finite
    check (submitted_add_value not in ('NaN', 'Infinity', '-Infinity')),
  add constraint variation_logs_submitted_omit_value_finite
    check (submitted_omit_value not in ('NaN', 'Infinity', '-Infinity')),
  add constraint variation_logs_approved_add_value_finite
    check (approved_add_value not in ('NaN', 'Infinity', '-Infinity')),
  add constraint variation_logs_approved_omit_value_finite
    check (approved_omit_value not in ('NaN', 'Infinity', '-Infinity')),
  add constraint variation_logs_provisional_allowance_finite
    check (provisional_allowance not in ('NaN', 'Infinity', '-Infinity'));

update public.project_action_items set cost_impact = 0 where cost_impact in ('NaN', 'Infinity', '-Infinity');

alter table public.project_action_items
  add constraint project_action_items_cost_impact_finite
    check (cost_impact not in ('NaN', 'Infinity', '-Infinity'));

update public.intelligence_opportunities set estimated_value = null
  where estimated_value in ('NaN', 'Infinity', '-Infinity');

alter table public.intelligence_opportunities
  add constraint intelligence_opportunities_estimated_value_finite
    check (estimated_value not in ('NaN', 'Infinity', '-Infinity'));

update public.intelligence_tenders set tender_value = null where tender_value in ('NaN', 'Infinity', '-Infinity');
update public.intelligence_tenders set tender_margin = null where tender_margin in ('NaN', 'Infinity', '-Infinity');

alter table public.intelligence_tenders
  add constraint intelligence_tenders_tender_value_finite
    check (tender_value not in ('NaN', 'Infinity', '-Infinity')),
  add constraint intelligence_tenders_tender_margin_finite
    check (tender_margin not in ('NaN', 'Infinity', '-Infinity'));
