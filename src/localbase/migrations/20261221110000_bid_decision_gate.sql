-- The bid / no-bid gate of a tender is written only by the steps that own it: the decision pack is
-- issued, with the approver's and the copied recipients' notifications, in one transaction by
-- issue_bid_decision_pack; the director's response is recorded by record_bid_director_response,
-- which only the pack's named approver or a company administrator may call; the approver's inbox
-- answers through respond_bid_approval. No other writer, whether a client's own update, the workflow
-- merge or another procedure run for a signed-in user, may open or close the gate or set or remove
-- the pack and the response in the tender's workflow map.
--
-- Those three procedures mark their own writes with a transaction-local setting, set and cleared
-- around the write; nothing a client can call sets it.

create or replace function app_private.bid_gate_writes_allowed() returns boolean
language sql stable
set search_path = ''
as $$ select coalesce(current_setting('pellorin.bid_gate_writer', true), '') = 'on' $$;
revoke all on function app_private.bid_gate_writes_allowed() from public, anon;
-- The tender guard asks it as the writing user.
grant execute on function app_private.bid_gate_writes_allowed() to authenticated, service_role;

create or replace function app_private.allow_bid_gate_writes(p_on boolean) returns void
language sql volatile
set search_path = ''
as $$ select set_config('pellorin.bid_gate_writer', case when p_on then 'on' else '' end, true) $$;
revoke all on function app_private.allow_bid_gate_writes(boolean) from public, anon, authenticated;

-- A tender's gate as the pipeline reads it: an external tender's "bid" without an approver has not
-- been asked yet, and so has any value it does not know.
create or replace function app_private.effective_bid_gate(p_tender public.intelligence_tenders) returns text
language sql immutable
set search_path = ''
as $$
  select case
           when p_tender.origin = 'external' and p_tender.bid_gate_status = 'bid'
                and nullif(btrim(coalesce(p_tender.approver_name, '')), '') is null then 'not_requested'
           when p_tender.bid_gate_status in ('awaiting_approval', 'bid', 'no_bid') then p_tender.bid_gate_status
           else 'not_requested'
         end
$$;
revoke all on function app_private.effective_bid_gate(public.intelligence_tenders) from public, anon, authenticated;

-- An object written as JSON text with its keys in the given order (keys it lacks are left out), so a
-- stored pack reads in the order people expect; readers never depend on it.
create or replace function app_private.ordered_json_text(p_value jsonb, p_keys text[]) returns text
language sql immutable
set search_path = ''
as $$
  select '{' || coalesce(string_agg(to_jsonb(u.k)::text || ':' || (p_value -> u.k)::text, ',' order by u.n), '')
         || '}'
    from unnest(p_keys) with ordinality as u(k, n)
   where p_value ? u.k
$$;
revoke all on function app_private.ordered_json_text(jsonb, text[]) from public, anon, authenticated;

create or replace function app_private.intelligence_tenders_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  if public.app_is_client_write() then
    if not public.can_manage_preconstruction(new.workspace_id) then
      raise exception 'Only preconstruction members of the workspace can change its tenders.' using errcode = '42501';
    end if;
    if tg_op = 'INSERT' then
      if new.planning_project_id is not null or new.won_project_id is not null then
        raise exception 'A tender''s projects are set by the database.' using errcode = '42501';
      end if;
      new.created_by := auth.uid();
      new.created_at := now();
    else
      if new.workspace_id is distinct from old.workspace_id or new.created_by is distinct from old.created_by
         or new.created_at is distinct from old.created_at then
        raise exception 'A tender''s workspace and creator cannot be changed.' using errcode = '42501';
      end if;
      if new.planning_project_id is distinct from old.planning_project_id
         or new.won_project_id is distinct from old.won_project_id then
        raise exception 'A tender''s projects are set by the database.' using errcode = '42501';
      end if;
    end if;
    if (case when tg_op = 'INSERT' then new.tender_margin is not null
             else new.tender_margin is distinct from old.tender_margin end)
       and not app_private.can_see_tender_margin(new.workspace_id, new.planning_project_id) then
      raise exception 'Only members with commercial access can change a tender margin.' using errcode = '42501';
    end if;
  end if;
  -- The gate's decision, its pack and its response belong to the gate's own procedures.
  if (public.app_is_client_write() or auth.uid() is not null) and not app_private.bid_gate_writes_allowed() then
    if new.bid_gate_status in ('bid', 'no_bid')
       and (tg_op = 'INSERT' or new.bid_gate_status is distinct from old.bid_gate_status) then
      raise exception 'A bid decision is recorded by the named approver or a company administrator.'
        using errcode = '42501';
    end if;
    if (coalesce(new.workflow_exceptions, '{}'::jsonb) -> 'bid_decision_pack')
         is distinct from (case when tg_op = 'UPDATE' then coalesce(old.workflow_exceptions, '{}'::jsonb) end
                           -> 'bid_decision_pack')
       or (coalesce(new.workflow_exceptions, '{}'::jsonb) -> 'bid_director_response')
         is distinct from (case when tg_op = 'UPDATE' then coalesce(old.workflow_exceptions, '{}'::jsonb) end
                           -> 'bid_director_response') then
      raise exception 'A bid decision pack and its response are written only when they are issued and answered.'
        using errcode = '42501';
    end if;
  end if;
  if new.opportunity_id is not null
     and (tg_op = 'INSERT' or new.opportunity_id is distinct from old.opportunity_id)
     and not exists (select 1 from public.intelligence_opportunities o
                     where o.id = new.opportunity_id and o.workspace_id = new.workspace_id) then
    raise exception 'A tender''s lead must be in the tender''s workspace.' using errcode = '42501';
  end if;
  -- No tender exists without its planning project.
  if tg_op = 'INSERT' and new.planning_project_id is null then
    new.planning_project_id := app_private.create_tender_planning_project(
      new.workspace_id, new.tender_name, new.client_name, new.site_address, new.proposed_start_date,
      new.proposed_handover_date);
  end if;
  return new;
end;
$$;
revoke all on function app_private.intelligence_tenders_guard() from public, anon, authenticated;

-- Issues a tender's decision pack: the pack stored in the tender's workflow map (its project
-- snapshot without the margin, which every preconstruction member reads), the gate awaiting the
-- named approver, the tender event, and one pending notification for the approver and one for each
-- copied recipient other than the approver, each carrying the whole pack. Refused, with nothing
-- written, for a caller who is not a preconstruction member of the tender's workspace, a gate
-- already asked, a recommendation it does not know and an approver or recipient who is not an
-- active member of that workspace. Answers the stored workflow map.
create or replace function public.issue_bid_decision_pack(p_tender_id uuid, p_pack jsonb, p_approver_user_id uuid,
                                                          p_approver_name text, p_cc jsonb,
                                                          p_recommendation text, p_summary text)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  t public.intelligence_tenders;
  pack jsonb := coalesce(p_pack, '{}'::jsonb);
  cc jsonb := coalesce(p_cc, '[]'::jsonb);
  copies jsonb;
  snapshot_text text;
  copies_text text;
  pack_text text;
  merged jsonb;
  v_approver text := btrim(coalesce(p_approver_name, ''));
begin
  select * into t from public.intelligence_tenders x where x.id = p_tender_id for update;
  if not found or auth.uid() is null or not public.can_manage_preconstruction(t.workspace_id) then
    raise exception 'Only preconstruction members of the tender''s workspace can issue its decision pack.'
      using errcode = '42501';
  end if;
  if app_private.effective_bid_gate(t) <> 'not_requested' then
    raise exception 'A decision pack has already been issued for this tender.' using errcode = '55000';
  end if;
  if p_recommendation is null or p_recommendation not in ('bid', 'conditionalBid', 'noBid') then
    raise exception 'Choose Bid, Conditional bid or No bid.' using errcode = '22023';
  end if;
  if jsonb_typeof(pack) <> 'object' or jsonb_typeof(cc) <> 'array'
     or exists (select 1 from jsonb_array_elements(cc) e where jsonb_typeof(e) <> 'object'
                                                            or jsonb_typeof(e -> 'user_id') <> 'string') then
    raise exception 'A decision pack is an object and its copies a list of members.' using errcode = '22023';
  end if;
  if p_approver_user_id is null or v_approver = ''
     or not app_private.is_active_member_of(t.workspace_id, p_approver_user_id) then
    raise exception 'The approver must be an active member of the tender''s workspace.' using errcode = '22023';
  end if;

  -- Each copied member once, at their first place with their last name, never the approver.
  with entries as (
    select e ->> 'user_id' as user_id, coalesce(e ->> 'name', '') as name, n
      from jsonb_array_elements(cc) with ordinality as c(e, n)
  ), members as (
    select user_id, min(n) as first_n, (array_agg(name order by n desc))[1] as name
      from entries
     where user_id <> p_approver_user_id::text
     group by user_id
  )
  select coalesce(jsonb_agg(jsonb_build_object('user_id', user_id, 'name', name) order by first_n), '[]'::jsonb)
    into copies
    from members;
  if exists (select 1 from jsonb_array_elements(copies) e
              where (e ->> 'user_id') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
                 or not app_private.is_active_member_of(t.workspace_id, (e ->> 'user_id')::uuid)) then
    raise exception 'Each copy recipient must be an active member of the tender''s workspace.' using errcode = '22023';
  end if;

  pack := pack || jsonb_build_object('cc_recipients', copies, 'approver', v_approver,
                                     'approver_user_id', p_approver_user_id::text,
                                     'recommendation', p_recommendation);
  snapshot_text := app_private.ordered_json_text(
    coalesce(pack -> 'project_snapshot', '{}'::jsonb) || jsonb_build_object('proposed_margin', null),
    array['tender_name', 'client', 'tender_value', 'tender_return_at', 'site_address', 'workstream', 'region',
          'proposed_margin', 'lead_estimator']);
  select '[' || coalesce(string_agg(app_private.ordered_json_text(e, array['user_id', 'name']), ',' order by n), '')
         || ']'
    into copies_text
    from jsonb_array_elements(copies) with ordinality as c(e, n);
  select '{' || string_agg(to_jsonb(u.k)::text || ':'
                           || case u.k when 'project_snapshot' then snapshot_text
                                       when 'cc_recipients' then copies_text
                                       else (pack -> u.k)::text end,
                           ',' order by u.n) || '}'
    into pack_text
    from unnest(array['version', 'issued_at', 'approver', 'approver_user_id', 'cc_recipients', 'prepared_by',
                      'recommendation', 'executive_summary', 'scope_and_procurement', 'strategic_fit',
                      'commercial_position', 'tendering_capacity', 'delivery_capacity', 'key_risks', 'win_strategy',
                      'assumptions_and_conditions', 'project_snapshot']) with ordinality as u(k, n)
   where pack ? u.k or u.k = 'project_snapshot';

  perform app_private.allow_bid_gate_writes(true);
  update public.intelligence_tenders x
     set workflow_exceptions = coalesce(x.workflow_exceptions, '{}'::jsonb)
                               || jsonb_build_object('bid_decision_pack', pack_text),
         bid_gate_status = 'awaiting_approval',
         approver_name = v_approver,
         updated_at = clock_timestamp()
   where x.id = p_tender_id
  returning x.workflow_exceptions into merged;
  perform app_private.allow_bid_gate_writes(false);

  insert into public.intelligence_tender_events (workspace_id, tender_id, event_type, summary, new_values,
                                                 recorded_by, recorded_at)
  values (t.workspace_id, p_tender_id, 'bid_notice_sent', coalesce(p_summary, ''),
          jsonb_build_object('bid_gate_status', 'awaiting_approval', 'approver_name', v_approver,
                             'workflow_exceptions', merged),
          auth.uid(), clock_timestamp());

  insert into public.intelligence_bid_approval_notifications
    (workspace_id, tender_id, opportunity_id, recipient_user_id, recipient_name, notification_role, status,
     recommendation, decision_snapshot, sent_by, sent_at)
  select t.workspace_id, p_tender_id, t.opportunity_id, r.user_id, r.name, r.role, 'pending', p_recommendation, pack,
         auth.uid(), clock_timestamp()
    from (select p_approver_user_id as user_id, v_approver as name, 'approver' as role, 0::bigint as n
          union all
          select (e ->> 'user_id')::uuid, e ->> 'name', 'cc', n
            from jsonb_array_elements(copies) with ordinality as c(e, n)) r
   order by r.n;
  return merged;
end;
$$;
revoke all on function public.issue_bid_decision_pack(uuid, jsonb, uuid, text, jsonb, text, text) from public, anon;
grant execute on function public.issue_bid_decision_pack(uuid, jsonb, uuid, text, jsonb, text, text)
  to authenticated, service_role;

-- Records the director's Bid or No-bid response on a tender whose gate awaits approval or holds an
-- objection: the gate, the status (a No-bid takes the tender back to the decision, its stored
-- "approved_to_contact") and progress (a Bid raises it to at least 0.05, a No-bid clears it), the
-- response in the workflow map at the database's time, and the tender event. Only the approver the
-- pack names (or the recipient of the tender's approver notification) and a company administrator of
-- the tender's workspace may record it. Answers the status, progress and workflow map.
create or replace function public.record_bid_director_response(p_tender_id uuid, p_decision text,
                                                               p_notes text default '')
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  t public.intelligence_tenders;
  notes text := btrim(coalesce(p_notes, ''));
  pack jsonb;
  named_approver text;
  new_status text;
  new_progress numeric;
  response_text text;
  label text;
  merged jsonb;
begin
  if auth.uid() is null then
    raise exception 'Only the named approver or a company administrator can record the director''s response.'
      using errcode = '42501';
  end if;
  select * into t from public.intelligence_tenders x where x.id = p_tender_id for update;
  if not found then
    raise exception 'Only the named approver or a company administrator can record the director''s response.'
      using errcode = '42501';
  end if;
  begin
    pack := (t.workflow_exceptions ->> 'bid_decision_pack')::jsonb;
  exception when others then
    pack := null;
  end;
  if jsonb_typeof(pack) = 'object' then
    named_approver := nullif(btrim(coalesce(pack ->> 'approver_user_id', '')), '');
  end if;
  if not (public.is_company_admin(t.workspace_id)
          or (app_private.is_active_member_of(t.workspace_id, auth.uid())
              and (named_approver = auth.uid()::text
                   or exists (select 1 from public.intelligence_bid_approval_notifications n
                               where n.tender_id = t.id and n.notification_role = 'approver'
                                 and n.recipient_user_id = auth.uid())))) then
    raise exception 'Only the named approver or a company administrator can record the director''s response.'
      using errcode = '42501';
  end if;
  if app_private.effective_bid_gate(t) not in ('awaiting_approval', 'no_bid') then
    raise exception 'The director''s response is recorded while the bid gate awaits approval or holds a No-bid objection.'
      using errcode = '55000';
  end if;
  if p_decision is null or p_decision not in ('bid', 'no_bid') then
    raise exception 'Choose Bid or No-bid.' using errcode = '22023';
  end if;

  if p_decision = 'bid' then
    new_status := t.status;
    new_progress := greatest(coalesce(t.progress, 0), 0.05);
    label := 'Bid approved';
  else
    new_status := 'approved_to_contact';
    new_progress := 0;
    label := 'No bid';
  end if;
  response_text := '{"decision":' || to_jsonb(p_decision)::text || ',"notes":' || to_jsonb(notes)::text
                   || ',"recorded_at":'
                   || to_jsonb(to_char(clock_timestamp() at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'))::text
                   || '}';

  perform app_private.allow_bid_gate_writes(true);
  update public.intelligence_tenders x
     set bid_gate_status = p_decision, status = new_status, progress = new_progress,
         workflow_exceptions = coalesce(x.workflow_exceptions, '{}'::jsonb)
                               || jsonb_build_object('bid_director_response', response_text),
         updated_at = clock_timestamp()
   where x.id = p_tender_id
  returning x.workflow_exceptions into merged;
  perform app_private.allow_bid_gate_writes(false);

  insert into public.intelligence_tender_events (workspace_id, tender_id, event_type, summary, new_values,
                                                 recorded_by, recorded_at)
  values (t.workspace_id, p_tender_id, 'bid_decision_recorded',
          label || ' recorded.' || case when notes <> '' then ' ' || notes else '' end,
          jsonb_build_object('bid_gate_status', p_decision, 'status', new_status, 'progress', new_progress,
                             'workflow_exceptions', merged),
          auth.uid(), clock_timestamp());
  return jsonb_build_object('status', new_status, 'progress', new_progress, 'workflow_exceptions', merged);
end;
$$;
revoke all on function public.record_bid_director_response(uuid, text, text) from public, anon;
grant execute on function public.record_bid_director_response(uuid, text, text) to authenticated, service_role;

-- The inbox's answer, as before, now marked as one of the gate's own writes.
create or replace function public.respond_bid_approval(p_notification_id uuid, p_decision text,
                                                       p_notes text default '') returns void
language plpgsql security definer
set search_path = ''
as $$
declare
  answered public.intelligence_bid_approval_notifications%rowtype;
  answered_at timestamptz := now();
  gate text;
  label text;
  notes text := btrim(coalesce(p_notes, ''));
begin
  if auth.uid() is null then
    raise exception 'Sign in to record a bid decision.' using errcode = '42501';
  end if;
  if p_decision is null or p_decision not in ('bid', 'conditional_bid', 'no_bid') then
    raise exception 'Choose Bid, Conditional Bid or No Bid.' using errcode = '22023';
  end if;
  select * into answered from public.intelligence_bid_approval_notifications
   where id = p_notification_id for update;
  if not found or answered.recipient_user_id <> auth.uid() or answered.notification_role <> 'approver'
     or not app_private.is_active_member_of(answered.workspace_id, auth.uid()) then
    raise exception 'Only the approver of this decision pack can record its decision.' using errcode = '42501';
  end if;
  if answered.status <> 'pending' then
    raise exception 'This decision pack has already been answered.' using errcode = '55000';
  end if;

  gate := case when p_decision = 'no_bid' then 'no_bid' else 'bid' end;
  label := case p_decision when 'no_bid' then 'No Bid' when 'conditional_bid' then 'Conditional Bid' else 'Bid' end;

  update public.intelligence_bid_approval_notifications
     set status = p_decision, decision_outcome = p_decision, response_notes = notes, responded_at = answered_at
   where id = answered.id;
  perform app_private.allow_bid_gate_writes(true);
  update public.intelligence_tenders
     set bid_gate_status = gate, updated_at = answered_at
   where id = answered.tender_id;
  perform app_private.allow_bid_gate_writes(false);
  insert into public.intelligence_tender_events (workspace_id, tender_id, event_type, summary, new_values,
                                                  recorded_by, recorded_at)
  values (answered.workspace_id, answered.tender_id, 'bid_decision_recorded',
          label || ' decision recorded. ' || notes,
          jsonb_build_object('bid_gate_status', gate, 'decision', p_decision, 'response_notes', notes),
          auth.uid(), answered_at);
  update public.intelligence_bid_approval_notifications
     set status = 'outcome_available', decision_outcome = p_decision, response_notes = notes,
         responded_at = answered_at, read_at = null
   where tender_id = answered.tender_id and notification_role = 'cc';
end;
$$;
revoke all on function public.respond_bid_approval(uuid, text, text) from public, anon;
grant execute on function public.respond_bid_approval(uuid, text, text) to authenticated, service_role;
