-- A tender's business operations, each one transaction: receiving a tender from a lead, editing a
-- tender, winning it and archiving it. Each writes the tender, its lead, its planning project and its
-- event journal together, so a failure at any step leaves everything as it was, and two callers at
-- once queue on the row they both change. They run as their owner and check the caller's rights as
-- the tables' policies do: only preconstruction members of the tender's workspace work on it, and
-- only members with commercial access change its margin. A tender the caller cannot work on is
-- refused the same way as one that does not exist.

-- The tender of a lead in the workspace: made on the first call, received again (reset to the given
-- details, its creator kept) on a later one. The lead row is locked first, so two callers receiving
-- one lead make one tender; the unique index on (workspace, lead) holds the same rule for every other
-- writer. A tender already won is not received again. The lead takes the tender's details and moves
-- to tendering; the planning project is made when missing and follows the tender. Answers the tender
-- row without its margin.
create or replace function public.receive_tender_from_lead(p_workspace_id uuid, p_opportunity_id uuid, p_name text,
                                                           p_client_name text, p_value numeric,
                                                           p_return_at timestamptz, p_contact_name text,
                                                           p_contact_phone text, p_contact_email text,
                                                           p_site_address text, p_workstream text, p_region text,
                                                           p_project_type text, p_notes text, p_proposed_start date,
                                                           p_proposed_handover date) returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  t public.intelligence_tenders;
begin
  if auth.uid() is null or not public.can_manage_preconstruction(p_workspace_id) then
    raise exception 'Only preconstruction members of the lead''s workspace can receive its tender.'
      using errcode = '42501';
  end if;
  perform 1 from public.intelligence_opportunities o
   where o.id = p_opportunity_id and o.workspace_id = p_workspace_id
     for update;
  if not found then
    raise exception 'This lead is not in the workspace.' using errcode = '42501';
  end if;
  select * into t from public.intelligence_tenders x
   where x.workspace_id = p_workspace_id and x.opportunity_id = p_opportunity_id
     for update;
  if found and t.won_project_id is not null then
    raise exception 'This lead''s tender has been won; it is not received again.' using errcode = '55000';
  end if;
  if found then
    update public.intelligence_tenders x
       set origin = 'pellorin', tender_name = p_name, client_name = p_client_name, tender_value = p_value,
           tender_return_at = p_return_at, received_at = clock_timestamp(), status = 'received', progress = 0.12,
           bid_gate_status = 'not_requested', client_contact_name = p_contact_name, client_phone = p_contact_phone,
           client_email = p_contact_email, site_address = p_site_address, workstream = p_workstream,
           region = p_region, proposed_start_date = p_proposed_start, proposed_handover_date = p_proposed_handover,
           updated_at = clock_timestamp()
     where x.id = t.id;
  else
    insert into public.intelligence_tenders (workspace_id, opportunity_id, origin, tender_name, client_name,
                                             tender_value, tender_return_at, received_at, status, progress,
                                             bid_gate_status, client_contact_name, client_phone, client_email,
                                             site_address, workstream, region, proposed_start_date,
                                             proposed_handover_date, created_by, created_at, updated_at)
    values (p_workspace_id, p_opportunity_id, 'pellorin', p_name, p_client_name, p_value, p_return_at,
            clock_timestamp(), 'received', 0.12, 'not_requested', p_contact_name, p_contact_phone, p_contact_email,
            p_site_address, p_workstream, p_region, p_proposed_start, p_proposed_handover, auth.uid(),
            clock_timestamp(), clock_timestamp())
    returning * into t;
  end if;
  update public.intelligence_opportunities o
     set canonical_name = p_name, client_name = p_client_name, estimated_value = p_value, address = p_site_address,
         sector = p_workstream, project_type = p_project_type, region = p_region, expected_start = p_proposed_start,
         lead_contact_name = p_contact_name, lead_contact_phone = p_contact_phone,
         lead_contact_email = p_contact_email, lead_notes = p_notes, stage = 'tendering', tender_status = 'received',
         tender_date = (p_return_at at time zone 'UTC')::date, updated_at = clock_timestamp()
   where o.id = p_opportunity_id;
  perform public.ensure_tender_planning_workspace(t.id);
  perform public.sync_tender_planning_workspace(t.id);
  select * into t from public.intelligence_tenders x where x.id = t.id;
  return to_jsonb(t) - 'tender_margin';
end;
$$;

-- One edit of a tender: the given columns, then the workflow entries set and removed (every other
-- entry stays as stored, whoever wrote it meanwhile), the return date and proposed start carried to
-- the lead, the planning project refreshed, and, when an event type and summary are given, the event
-- recorded with the new values (the workflow map as it now stands, never the margin). A column that
-- is the database's (the tender's identity, workspace, lead, projects, creator and stamps) or that
-- does not exist is refused; so is a workflow entry that is not text.
create or replace function public.update_tender(p_tender_id uuid, p_fields jsonb, p_event_type text default null,
                                                p_summary text default null, p_workflow_set jsonb default null,
                                                p_workflow_remove text[] default null) returns void
language plpgsql security definer
set search_path = ''
as $$
declare
  fields jsonb := coalesce(p_fields, '{}'::jsonb);
  t public.intelligence_tenders;
  r public.intelligence_tenders;
  refused text;
  assignments text;
  merged jsonb;
  event_values jsonb;
begin
  select * into t from public.intelligence_tenders x where x.id = p_tender_id for update;
  if not found or auth.uid() is null or not public.can_manage_preconstruction(t.workspace_id) then
    raise exception 'Only preconstruction members of the tender''s workspace can change it.' using errcode = '42501';
  end if;
  if jsonb_typeof(fields) <> 'object' then
    raise exception 'A tender''s new values must be an object.' using errcode = '22023';
  end if;
  select k into refused from jsonb_object_keys(fields) k
   where k in ('id', 'workspace_id', 'opportunity_id', 'planning_project_id', 'won_project_id', 'created_by',
               'created_at', 'updated_at', 'workflow_exceptions')
      or not exists (select 1 from pg_catalog.pg_attribute a
                      where a.attrelid = 'public.intelligence_tenders'::regclass and a.attname = k and a.attnum > 0
                        and not a.attisdropped)
   limit 1;
  if refused is not null then
    raise exception 'A tender''s "%" cannot be written here.', refused using errcode = '22023';
  end if;
  r := jsonb_populate_record(t, fields);
  if fields ? 'tender_margin' and r.tender_margin is distinct from t.tender_margin
     and not app_private.can_see_tender_margin(t.workspace_id, t.planning_project_id) then
    raise exception 'Only members with commercial access can change a tender margin.' using errcode = '42501';
  end if;
  -- Only the named columns are written; the names were checked against the table above.
  select string_agg(format('%I = ($2).%I', k, k), ', ') into assignments from jsonb_object_keys(fields) k;
  execute format('update public.intelligence_tenders x set %s updated_at = clock_timestamp() where x.id = $1',
                 coalesce(assignments || ', ', ''))
    using p_tender_id, r;

  if p_workflow_set is not null or p_workflow_remove is not null then
    if jsonb_typeof(coalesce(p_workflow_set, '{}'::jsonb)) <> 'object' then
      raise exception 'The workflow entries to set must be an object.' using errcode = '22023';
    end if;
    if exists (select 1 from jsonb_each(coalesce(p_workflow_set, '{}'::jsonb)) e where jsonb_typeof(e.value) <> 'string') then
      raise exception 'Workflow entries are stored as text.' using errcode = '22023';
    end if;
    update public.intelligence_tenders x
       set workflow_exceptions = (x.workflow_exceptions - coalesce(p_workflow_remove, array[]::text[]))
                                 || coalesce(p_workflow_set, '{}'::jsonb)
     where x.id = p_tender_id
    returning x.workflow_exceptions into merged;
  end if;

  if t.opportunity_id is not null and (fields ? 'tender_return_at' or fields ? 'proposed_start_date') then
    update public.intelligence_opportunities o
       set tender_date = case when fields ? 'tender_return_at' then (r.tender_return_at at time zone 'UTC')::date
                              else o.tender_date end,
           expected_start = case when fields ? 'proposed_start_date' then r.proposed_start_date
                                 else o.expected_start end,
           updated_at = clock_timestamp()
     where o.id = t.opportunity_id;
  end if;

  perform public.sync_tender_planning_workspace(p_tender_id);

  if p_event_type is not null and p_summary is not null then
    event_values := fields - 'tender_margin';
    if merged is not null then
      event_values := event_values || jsonb_build_object('workflow_exceptions', merged);
    end if;
    insert into public.intelligence_tender_events (workspace_id, tender_id, event_type, summary, new_values,
                                                   recorded_by, recorded_at)
    values (t.workspace_id, p_tender_id, p_event_type, p_summary, event_values, auth.uid(), clock_timestamp());
  end if;
end;
$$;

-- A won tender becomes its project: the award baseline (the planning project's programme and labour
-- model as they stand) is captured, the award details are written and journaled, and the planning
-- project becomes a delivery project. Answers that project. A tender archived as withdrawn or lost
-- is not won.
create or replace function public.award_tender(p_tender_id uuid, p_proposed_start date, p_proposed_handover date,
                                               p_project_manager text, p_programme_source text, p_note text)
returns uuid
language plpgsql security definer
set search_path = ''
as $$
declare
  t public.intelligence_tenders := app_private.lock_tender_for_preconstruction(p_tender_id);
begin
  if auth.uid() is null then
    raise exception 'Only preconstruction members of the tender''s workspace can do this.' using errcode = '42501';
  end if;
  if t.status in ('withdrawn', 'lost') then
    raise exception 'An archived tender cannot be won.' using errcode = '55000';
  end if;
  perform public.capture_tender_award_baseline(p_tender_id);
  perform public.update_tender(p_tender_id,
                               jsonb_build_object('proposed_start_date', p_proposed_start,
                                                  'proposed_handover_date', p_proposed_handover,
                                                  'proposed_project_manager', p_project_manager,
                                                  'award_programme_source', p_programme_source,
                                                  'follow_up_status', p_note, 'outcome_at', clock_timestamp()),
                               'tender_won', p_note);
  return public.promote_tender_planning_workspace(p_tender_id);
end;
$$;

-- A tender archived as withdrawn or lost: the outcome is written and journaled, and its lead is
-- lost. A won tender is not archived.
create or replace function public.archive_tender(p_tender_id uuid, p_status text, p_note text) returns void
language plpgsql security definer
set search_path = ''
as $$
declare
  t public.intelligence_tenders := app_private.lock_tender_for_preconstruction(p_tender_id);
begin
  if auth.uid() is null then
    raise exception 'Only preconstruction members of the tender''s workspace can do this.' using errcode = '42501';
  end if;
  if p_status is null or p_status not in ('withdrawn', 'lost') then
    raise exception 'A tender is archived as withdrawn or lost.' using errcode = '22023';
  end if;
  if t.won_project_id is not null then
    raise exception 'A won tender cannot be archived.' using errcode = '55000';
  end if;
  perform public.update_tender(p_tender_id,
                               jsonb_build_object('status', p_status, 'outcome_at', clock_timestamp(),
                                                  'follow_up_status', p_note),
                               'tender_archived', p_note);
  if t.opportunity_id is not null then
    update public.intelligence_opportunities o
       set stage = 'lost', updated_at = clock_timestamp()
     where o.id = t.opportunity_id;
  end if;
end;
$$;

revoke all on function public.receive_tender_from_lead(uuid, uuid, text, text, numeric, timestamptz, text, text, text,
                                                       text, text, text, text, text, date, date),
  public.update_tender(uuid, jsonb, text, text, jsonb, text[]),
  public.award_tender(uuid, date, date, text, text, text),
  public.archive_tender(uuid, text, text)
  from public, anon;
grant execute on function public.receive_tender_from_lead(uuid, uuid, text, text, numeric, timestamptz, text, text,
                                                          text, text, text, text, text, text, date, date),
  public.update_tender(uuid, jsonb, text, text, jsonb, text[]),
  public.award_tender(uuid, date, date, text, text, text),
  public.archive_tender(uuid, text, text)
  to authenticated;
