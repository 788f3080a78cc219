-- Review links of project records: one token per project and link scope (an action tracker, an
-- RFI schedule, meeting notes, a client snag list or a trade snag list, the snag scopes per list),
-- each with an expiry and a revocation. The anonymous reviewer reaches only the records of the
-- token's scope, and answers only the fields the review asks for; every answer is appended to the
-- record's journal.

create table if not exists app_private.project_action_review_tokens (
  token text primary key,
  project_id uuid not null references public.projects (id) on delete cascade,
  review_kind text not null check (review_kind in ('action', 'rfi', 'meeting-note', 'snag', 'trade-snag')),
  snag_list text not null default '',
  created_by uuid,
  created_at timestamptz not null default now(),
  expires_at timestamptz not null,
  revoked_at timestamptz
);
create index if not exists project_action_review_tokens_scope_idx
  on app_private.project_action_review_tokens (project_id, review_kind, snag_list);
revoke all on app_private.project_action_review_tokens from public, anon, authenticated;

-- The review kind of a link type as the review page reads it.
create or replace function app_private.review_kind(p_type text) returns text
language sql immutable
set search_path = ''
as $$
  select case lower(btrim(coalesce(p_type, '')))
           when 'rfi' then 'rfi' when 'rfis' then 'rfi'
           when 'meeting-note' then 'meeting-note' when 'meeting-notes' then 'meeting-note'
           when 'snag' then 'snag' when 'snags' then 'snag' when 'snag-list' then 'snag'
           when 'trade-snag' then 'trade-snag' when 'trade-snags' then 'trade-snag'
           when 'trade-snag-list' then 'trade-snag'
           else 'action'
         end
$$;

-- The keys of a snag's list: its title key, and that key with the list date.
create or replace function app_private.snag_list_keys(p_row public.project_action_items) returns text[]
language plpgsql stable
set search_path = ''
as $$
declare
  meta jsonb;
  title text;
  title_key text;
  list_date date;
begin
  select e into meta from jsonb_array_elements(p_row.client_journal) with ordinality as j(e, n)
   where jsonb_typeof(e) = 'object' and e ->> 'type' = 'snag-meta' order by n desc limit 1;
  title := btrim(coalesce(meta ->> 'list_title', ''));
  if title = '' then
    title := btrim(coalesce(p_row.source, ''));
    if title = '' or lower(title) = 'mobile snag list' then
      title := 'Handover snag list';
    end if;
  end if;
  title_key := btrim(regexp_replace(lower(title), '[^a-z0-9]+', '-', 'g'), '-');
  begin
    list_date := left(meta ->> 'list_date', 10)::date;
  exception when others then
    list_date := null;
  end;
  list_date := coalesce(list_date, p_row.raised_at);
  return array[title_key, coalesce(nullif(title_key, ''), 'snag-list') || '-' || to_char(list_date, 'YYYY-MM-DD')];
end;
$$;

-- Whether a record belongs to a review of that kind and list.
create or replace function app_private.in_review_scope(p_row public.project_action_items, p_kind text,
                                                       p_snag_list text) returns boolean
language sql stable
set search_path = ''
as $$
  select case
    when p_kind in ('snag', 'trade-snag') then
      ('snag-list' = any (p_row.tags) or lower(p_row.category) = 'snag')
      and (btrim(coalesce(p_snag_list, '')) = '' or btrim(p_snag_list) = any (app_private.snag_list_keys(p_row)))
    else
      p_row.category = case p_kind when 'rfi' then 'RFI' when 'meeting-note' then 'Site note' else 'Action' end
      and not (lower(p_row.status) in ('closed', 'complete', 'completed', 'no action required')
               or lower(btrim(p_row.client_status)) = 'signed off')
  end
$$;

-- The live token row of a project and token, or none.
create or replace function app_private.live_review_token(p_project_id uuid, p_token text)
returns app_private.project_action_review_tokens
language sql stable security definer
set search_path = ''
as $$
  select t.* from app_private.project_action_review_tokens t
  where t.token = btrim(coalesce(p_token, '')) and t.project_id = p_project_id
    and t.revoked_at is null and t.expires_at > now()
$$;

-- The token of a project's review link for one scope, made when none is live. Members who may send
-- client links to the project may ask for it.
create or replace function public.ensure_project_action_review_token(p_project_id uuid, p_review_type text default null,
                                                                     p_snag_list text default null)
returns text
language plpgsql security definer
set search_path = ''
as $$
declare
  v_kind text := app_private.review_kind(p_review_type);
  v_list text := '';
  v_token text;
begin
  if auth.uid() is null or not exists (
       select 1 from public.projects p
       where p.id = p_project_id and public.has_project_access(p.id, p.workspace_id, 'send_client_links')) then
    raise exception 'You do not have permission to share review links for this project.' using errcode = '42501';
  end if;
  if v_kind in ('snag', 'trade-snag') then
    v_list := btrim(coalesce(p_snag_list, ''));
  end if;
  select t.token into v_token from app_private.project_action_review_tokens t
   where t.project_id = p_project_id and t.review_kind = v_kind and t.snag_list = v_list
     and t.revoked_at is null and t.expires_at > now() + interval '1 day'
   order by t.created_at desc limit 1;
  if v_token is null then
    v_token := replace(gen_random_uuid()::text, '-', '') || replace(gen_random_uuid()::text, '-', '');
    insert into app_private.project_action_review_tokens (token, project_id, review_kind, snag_list, created_by,
                                                          expires_at)
    values (v_token, p_project_id, v_kind, v_list, auth.uid(), now() + interval '90 days');
  end if;
  return v_token;
end;
$$;

-- Ends every live link of a project's scope; the next ensure makes a new token. Answers how many.
create or replace function public.revoke_project_action_review_token(p_project_id uuid, p_review_type text default null,
                                                                     p_snag_list text default null)
returns integer
language plpgsql security definer
set search_path = ''
as $$
declare
  v_kind text := app_private.review_kind(p_review_type);
  v_count integer;
begin
  if auth.uid() is null or not exists (
       select 1 from public.projects p
       where p.id = p_project_id and public.has_project_access(p.id, p.workspace_id, 'send_client_links')) then
    raise exception 'You do not have permission to share review links for this project.' using errcode = '42501';
  end if;
  update app_private.project_action_review_tokens t set revoked_at = now()
   where t.project_id = p_project_id and t.review_kind = v_kind and t.revoked_at is null
     and (v_kind not in ('snag', 'trade-snag') or t.snag_list = btrim(coalesce(p_snag_list, '')));
  get diagnostics v_count = row_count;
  return v_count;
end;
$$;

-- The client's answers: a status from the review's set and a comment per record of the link's
-- scope, with the responder and signature; each answer is appended to the record's journal.
create or replace function public.submit_project_action_review(p_project_id uuid, p_token text, p_responder text,
                                                               p_signature text, p_updates jsonb)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  v_link app_private.project_action_review_tokens;
  v_update jsonb;
  v_row public.project_action_items;
  v_status text;
  v_comment text;
  v_allowed text[];
  v_count integer := 0;
  v_now timestamptz := clock_timestamp();
  v_responder text := nullif(left(btrim(coalesce(p_responder, '')), 200), '');
  v_signature text := nullif(left(btrim(coalesce(p_signature, '')), 200), '');
begin
  v_link := app_private.live_review_token(p_project_id, p_token);
  if v_link.token is null or v_link.review_kind = 'trade-snag' then
    return jsonb_build_object('ok', false, 'message', 'This action review link is invalid or no longer available.');
  end if;
  if jsonb_typeof(p_updates) is distinct from 'array' or jsonb_array_length(p_updates) > 500 then
    return jsonb_build_object('ok', false, 'message', 'The client responses could not be submitted.');
  end if;
  v_allowed := case when v_link.review_kind = 'snag' then array['Further action required', 'Signed off']
                    else array['Pending', 'Approved', 'Rejected', 'More information required', 'Noted'] end;
  for v_update in select value from jsonb_array_elements(p_updates) loop
    select r.* into v_row from public.project_action_items r
     where r.project_id = p_project_id and r.id = v_update ->> 'id' for update;
    if v_row.id is null or not app_private.in_review_scope(v_row, v_link.review_kind, v_link.snag_list) then
      return jsonb_build_object('ok', false, 'message', 'Some records are no longer part of this review.');
    end if;
    v_status := btrim(coalesce(v_update ->> 'client_status', ''));
    if not v_status = any (v_allowed) then
      return jsonb_build_object('ok', false, 'message', 'A response has a status this review does not offer.');
    end if;
    v_comment := nullif(left(btrim(coalesce(v_update ->> 'client_comment', '')), 4000), '');
    update public.project_action_items r
       set client_status = v_status, client_comment = v_comment, client_responder = v_responder,
           client_signature = v_signature, client_responded_at = v_now,
           client_journal = r.client_journal || jsonb_build_array(jsonb_build_object(
             'type', 'client', 'status', v_status, 'comment', v_comment, 'responder', v_responder,
             'signature', v_signature, 'created_at', to_char(v_now at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
             'channel', 'Client review link'))
     where r.project_id = p_project_id and r.id = v_row.id;
    v_count := v_count + 1;
    v_row := null;
  end loop;
  return jsonb_build_object('ok', true, 'message', 'Thank you. Your responses have been submitted.', 'updated', v_count);
end;
$$;

-- A trade contractor's completion updates on snags of the link's list: new "trade" journal entries
-- are appended, the completion photos and comment of the snag's meta entry are taken, and the
-- status may only go back to "Open". The client's sign-off is never touched.
create or replace function public.submit_project_trade_snag_review(p_project_id uuid, p_token text, p_responder text,
                                                                   p_signature text, p_updates jsonb)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  v_link app_private.project_action_review_tokens;
  v_update jsonb;
  v_row public.project_action_items;
  v_entry jsonb;
  v_added jsonb;
  v_meta jsonb;
  v_status text;
  v_journal jsonb;
  v_count integer := 0;
  v_now text := to_char(clock_timestamp() at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"');
  v_responder text := nullif(left(btrim(coalesce(p_responder, '')), 200), '');
  v_signature text := nullif(left(btrim(coalesce(p_signature, '')), 200), '');
begin
  v_link := app_private.live_review_token(p_project_id, p_token);
  if v_link.token is null or v_link.review_kind <> 'trade-snag' then
    return jsonb_build_object('ok', false, 'message', 'This trade snagging link is invalid or no longer available.');
  end if;
  if v_responder is null or v_signature is null then
    return jsonb_build_object('ok', false, 'message', 'Please add the trade/company and the person completing the update.');
  end if;
  if jsonb_typeof(p_updates) is distinct from 'array' or jsonb_array_length(p_updates) > 500 then
    return jsonb_build_object('ok', false, 'message', 'The trade snagging update could not be submitted.');
  end if;
  for v_update in select value from jsonb_array_elements(p_updates) loop
    select r.* into v_row from public.project_action_items r
     where r.project_id = p_project_id and r.id = v_update ->> 'id' for update;
    if v_row.id is null or not app_private.in_review_scope(v_row, 'trade-snag', v_link.snag_list) then
      return jsonb_build_object('ok', false, 'message', 'Some snags are no longer part of this list.');
    end if;
    v_status := btrim(coalesce(v_update ->> 'status', v_row.status));
    if v_status <> v_row.status and v_status <> 'Open' then
      return jsonb_build_object('ok', false, 'message', 'A trade update may only reopen a snag.');
    end if;
    v_journal := v_row.client_journal;
    v_added := '[]'::jsonb;
    v_meta := null;
    if jsonb_typeof(v_update -> 'client_journal') = 'array' then
      for v_entry in select value from jsonb_array_elements(v_update -> 'client_journal') loop
        if jsonb_typeof(v_entry) <> 'object' then
          continue;
        elsif v_entry ->> 'type' = 'trade' and not v_journal @> jsonb_build_array(v_entry) then
          v_added := v_added || jsonb_build_array(jsonb_build_object(
            'type', 'trade', 'status', left(coalesce(v_entry ->> 'status', 'Trade update'), 100),
            'comment', left(coalesce(v_entry ->> 'comment', ''), 4000),
            'responder', v_responder, 'signature', v_signature, 'created_at', v_now));
        elsif v_entry ->> 'type' = 'snag-meta' then
          v_meta := v_entry;
        end if;
      end loop;
    end if;
    if v_meta is not null then
      -- Only the completion keys come from the trade; the rest of the meta entry stays as stored.
      select coalesce(jsonb_agg(case when e ->> 'type' = 'snag-meta'
                                  then e - 'completion_photos' - 'completion_comment'
                                       || jsonb_strip_nulls(jsonb_build_object(
                                            'completion_photos', v_meta -> 'completion_photos',
                                            'completion_comment', v_meta -> 'completion_comment'))
                                  else e end order by n), '[]'::jsonb)
        into v_journal
        from jsonb_array_elements(v_journal) with ordinality as j(e, n);
      if not exists (select 1 from jsonb_array_elements(v_journal) e where e ->> 'type' = 'snag-meta') then
        v_journal := v_journal || jsonb_build_array(jsonb_strip_nulls(jsonb_build_object(
          'type', 'snag-meta', 'completion_photos', v_meta -> 'completion_photos',
          'completion_comment', v_meta -> 'completion_comment')));
      end if;
    end if;
    update public.project_action_items r
       set status = v_status, client_journal = v_journal || v_added
     where r.project_id = p_project_id and r.id = v_row.id;
    v_count := v_count + 1;
    v_row := null;
  end loop;
  return jsonb_build_object('ok', true, 'message', 'Trade update submitted.', 'updated', v_count);
end;
$$;

-- The payload of a review link, for the gateway's function (run with the service role): the
-- project without commercial figures, and the records of the token's scope without commercial
-- columns. None for a link that is not live.
create or replace function app_private.project_action_review_payload(p_project_id uuid, p_token text) returns jsonb
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_link app_private.project_action_review_tokens;
begin
  v_link := app_private.live_review_token(p_project_id, p_token);
  if v_link.token is null then
    return null;
  end if;
  return jsonb_build_object(
    'review_kind', v_link.review_kind,
    'snag_list', v_link.snag_list,
    'project', (select jsonb_build_object('id', p.id, 'workspace_id', p.workspace_id, 'project_name', p.project_name,
                                          'job_number', p.job_number, 'client_name', p.client_name,
                                          'site_address', p.site_address, 'status', p.status)
                from public.projects p where p.id = p_project_id),
    'settings', coalesce((select b.settings
                          from public.workspace_branding b
                          join public.projects p on p.workspace_id = b.workspace_id
                          where p.id = p_project_id), '{}'::jsonb),
    'actions', coalesce((select jsonb_agg(to_jsonb(r) - 'cost_impact' - 'delay_days_claimed' - 'delay_days_agreed'
                                          - 'linked_commercial_reference' - 'risk_allocation' - 'created_by'
                                          order by r.created_at)
                         from public.project_action_items r
                         where r.project_id = p_project_id
                           and app_private.in_review_scope(r, v_link.review_kind, v_link.snag_list)), '[]'::jsonb));
end;
$$;

revoke all on function app_private.review_kind(text), app_private.snag_list_keys(public.project_action_items),
  app_private.in_review_scope(public.project_action_items, text, text),
  app_private.live_review_token(uuid, text), app_private.project_action_review_payload(uuid, text)
  from public, anon, authenticated;
grant execute on function app_private.project_action_review_payload(uuid, text) to service_role;
revoke all on function public.ensure_project_action_review_token(uuid, text, text),
  public.revoke_project_action_review_token(uuid, text, text) from public, anon;
grant execute on function public.ensure_project_action_review_token(uuid, text, text),
  public.revoke_project_action_review_token(uuid, text, text) to authenticated, service_role;
revoke all on function public.submit_project_action_review(uuid, text, text, text, jsonb),
  public.submit_project_trade_snag_review(uuid, text, text, text, jsonb) from public;
grant execute on function public.submit_project_action_review(uuid, text, text, text, jsonb),
  public.submit_project_trade_snag_review(uuid, text, text, text, jsonb) to anon, authenticated, service_role;
