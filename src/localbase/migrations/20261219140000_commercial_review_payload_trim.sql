-- What a client's review link hands out leaves out everything only the contractor uses: besides
-- the cost records and procurement, the document's log of links sent, each line's CVR
-- allocations and, while a line's breakdown has not been issued, the breakdown itself (items,
-- notes, the six amounts and its files), which is the contractor's draft. The client sees a
-- breakdown only once it is issued, so nothing the review page shows changes. Submissions merge
-- only the client's own fields, so what is left out here is never lost.

create or replace function app_private.client_review_lines(p_lines jsonb) returns jsonb
language sql immutable
set search_path = ''
as $$
  select case
    when p_lines is null or jsonb_typeof(p_lines) <> 'array' then p_lines
    else coalesce((
      select jsonb_agg(
               case
                 when jsonb_typeof(l.value) <> 'object' then l.value
                 when btrim(coalesce(l.value ->> 'breakdown_issued_at', '')) = '' then
                   l.value - 'cvr_allocations' - 'breakdown_items' - 'breakdown_notes' - 'breakdown_materials'
                     - 'breakdown_labour' - 'breakdown_plant' - 'breakdown_subcontractors'
                     - 'breakdown_overheads_profit' - 'breakdown_other' - 'breakdown_attachments'
                 else l.value - 'cvr_allocations'
               end
               order by l.ordinality)
        from jsonb_array_elements(p_lines) with ordinality as l(value, ordinality)), '[]'::jsonb)
  end
$$;
revoke all on function app_private.client_review_lines(jsonb) from public, anon, authenticated;

create or replace function public.commercial_statement_for_review(p_project_id uuid, p_token text) returns jsonb
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_row public.commercial_statements;
  v_doc jsonb;
begin
  v_row := app_private.commercial_review_row(p_project_id, p_token);
  if v_row.project_id is null then
    return '{}'::jsonb;
  end if;
  v_doc := coalesce(v_row.statement_json, '{}'::jsonb);
  if jsonb_typeof(v_doc) <> 'object' then
    v_doc := '{}'::jsonb;
  end if;
  v_doc := v_doc - 'cvr_records' - 'procurement_schedule' - 'procurement_excluded_trades' - 'financial_issue_log';
  if v_doc ? 'provisional_sums' then
    v_doc := jsonb_set(v_doc, '{provisional_sums}', app_private.client_review_lines(v_doc -> 'provisional_sums'));
  end if;
  if v_doc ? 'variations' then
    v_doc := jsonb_set(v_doc, '{variations}', app_private.client_review_lines(v_doc -> 'variations'));
  end if;
  return jsonb_build_object(
    'statement_json', v_doc,
    'project', (select jsonb_build_object('id', p.id, 'workspace_id', p.workspace_id, 'project_name', p.project_name,
                                          'job_number', p.job_number, 'client_name', p.client_name,
                                          'client_contact_name', p.client_contact_name, 'client_phone', p.client_phone,
                                          'client_email', p.client_email, 'client_address', p.client_address,
                                          'site_address', p.site_address, 'status', p.status,
                                          'contract_value', p.contract_value,
                                          'original_tender_sum', p.original_tender_sum,
                                          'purchase_order_value', p.purchase_order_value,
                                          'letter_of_intent_value', p.letter_of_intent_value)
                from public.projects p where p.id = p_project_id));
end;
$$;

revoke all on function public.commercial_statement_for_review(uuid, text) from public;
grant execute on function public.commercial_statement_for_review(uuid, text) to anon, authenticated, service_role;
