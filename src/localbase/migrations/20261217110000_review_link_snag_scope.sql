-- Review links of snag lists, as the review page needs them:
-- * a snag's list date is read as the app reads it (ISO dates and times, times with an offset on
--   their UTC day, then the day-first forms dd/MM/yyyy, dd/MM/yy and dd.MM.yyyy), so a list key
--   names the same snags on both sides;
-- * a snag scope also carries the drawings its snags are pinned on (named by id, by the id the
--   drawing was created under, or by its display reference), and keeps each snag's drawing link;
-- * a trade update may send back stored photo references only from the project's own folder.

create or replace function app_private.snag_list_date(p_value text) returns date
language plpgsql stable
set search_path = ''
as $$
declare
  v_text text := btrim(coalesce(p_value, ''));
  v_parts text[];
  v_year integer;
begin
  if v_text = '' then
    return null;
  end if;
  begin
    if v_text ~ '^\d{4}-\d{2}-\d{2}$' then
      return v_text::date;
    elsif v_text ~ '^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|z|[+-]\d{2}(:?\d{2})?)$' then
      return (v_text::timestamptz at time zone 'UTC')::date;
    elsif v_text ~ '^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?$' then
      return left(v_text, 10)::date;
    end if;
  exception when others then
    return null;
  end;
  v_parts := regexp_match(v_text, '^(\d{1,2})/(\d{1,2})/(\d{4})$');
  v_year := v_parts[3]::integer;
  if v_parts is null then
    v_parts := regexp_match(v_text, '^(\d{1,2})/(\d{1,2})/(\d{2})$');
    v_year := 2000 + v_parts[3]::integer;
  end if;
  if v_parts is null then
    v_parts := regexp_match(v_text, '^(\d{1,2})\.(\d{1,2})\.(\d{4})$');
    v_year := v_parts[3]::integer;
  end if;
  if v_parts is null then
    return null;
  end if;
  begin
    return make_date(v_year, v_parts[2]::integer, v_parts[1]::integer);
  exception when others then
    return null;
  end;
end;
$$;

-- The last "snag-meta" entry of a record's journal, or null.
create or replace function app_private.last_snag_meta(p_journal jsonb) returns jsonb
language sql immutable
set search_path = ''
as $$
  select e from jsonb_array_elements(case when jsonb_typeof(p_journal) = 'array' then p_journal else '[]'::jsonb end)
                with ordinality as j(e, n)
   where jsonb_typeof(e) = 'object' and e ->> 'type' = 'snag-meta'
   order by n desc limit 1
$$;

create or replace function app_private.snag_list_keys(p_row public.project_action_items) returns text[]
language plpgsql stable
set search_path = ''
as $$
declare
  meta jsonb := app_private.last_snag_meta(p_row.client_journal);
  title text;
  title_key text;
  list_date date;
begin
  title := btrim(coalesce(meta ->> 'list_title', ''));
  if title = '' then
    title := btrim(coalesce(p_row.source, ''));
    if title = '' or lower(title) = 'mobile snag list' then
      title := 'Handover snag list';
    end if;
  end if;
  title_key := btrim(regexp_replace(lower(title), '[^a-z0-9]+', '-', 'g'), '-');
  list_date := coalesce(app_private.snag_list_date(meta ->> 'list_date'), p_row.raised_at);
  return array[title_key,
               coalesce(nullif(title_key, ''), 'snag-list') || '-' || to_char(list_date, 'YYYY-MM-DD')];
end;
$$;

-- Plan drawings snags are pinned on: project and snag drawings, and site survey drawings.
create or replace function app_private.is_plan_drawing(p_row public.project_action_items) returns boolean
language sql immutable
set search_path = ''
as $$
  select 'project-drawing' = any (p_row.tags) or 'snag-drawing' = any (p_row.tags)
         or 'site-survey-drawing' = any (p_row.tags)
         or lower(p_row.category) in ('project drawing', 'snag drawing', 'site survey drawing')
$$;

-- Whether a drawing id held by a snag names the drawing: its id, an id it was created under, or its
-- display reference. Compared exactly; a blank id names nothing.
create or replace function app_private.drawing_named_by(p_drawing public.project_action_items, p_id text)
returns boolean
language sql immutable
set search_path = ''
as $$
  select btrim(coalesce(p_id, '')) <> ''
         and (p_drawing.id = p_id or ('offline-write:create:' || p_id) = any (p_drawing.tags)
              or coalesce(nullif(btrim(coalesce(p_drawing.reference, '')), ''), 'ACT') = p_id)
$$;

create or replace function app_private.project_action_review_payload(p_project_id uuid, p_token text) returns jsonb
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_link app_private.project_action_review_tokens;
  v_snags boolean;
begin
  v_link := app_private.live_review_token(p_project_id, p_token);
  if v_link.token is null then
    return null;
  end if;
  v_snags := v_link.review_kind in ('snag', 'trade-snag');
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
    'actions', coalesce((
      with scoped as (
        select r.* from public.project_action_items r
         where r.project_id = p_project_id
           and app_private.in_review_scope(r, v_link.review_kind, v_link.snag_list)
      ), held as (
        select s.linked_commercial_reference as held_id from scoped s
        union
        select app_private.last_snag_meta(s.client_journal) ->> 'drawing_id' from scoped s
      ), drawings as (
        select d.* from public.project_action_items d
         where v_snags and d.project_id = p_project_id and app_private.is_plan_drawing(d)
           and not exists (select 1 from scoped s where s.id = d.id)
           and exists (select 1 from held h where app_private.drawing_named_by(d, h.held_id))
      ), shown as (
        select * from scoped union all select * from drawings
      )
      select jsonb_agg(case when v_snags then to_jsonb(r) else to_jsonb(r) - 'linked_commercial_reference' end
                       - 'cost_impact' - 'delay_days_claimed' - 'delay_days_agreed' - 'risk_allocation' - 'created_by'
                       order by r.created_at, r.id)
        from shown r), '[]'::jsonb));
end;
$$;

-- A stored photo reference a trade update may carry: only from the project's own media folder.
create or replace function app_private.trade_media_allowed(p_project_id uuid, p_value jsonb) returns boolean
language sql immutable
set search_path = ''
as $$
  select not exists (
    select 1 from jsonb_path_query(coalesce(p_value, 'null'::jsonb), 'strict $.**') v
     where jsonb_typeof(v) = 'string'
       and (v #>> '{}') like 'storage://%'
       and ((v #>> '{}') not like 'storage://project-media/' || p_project_id::text || '/%'
            or (v #>> '{}') like '%/../%' or (v #>> '{}') like '%/./%'))
$$;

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
    if v_meta is not null and not app_private.trade_media_allowed(p_project_id, v_meta -> 'completion_photos') then
      return jsonb_build_object('ok', false, 'message', 'A completion photo does not belong to this project.');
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

revoke all on function app_private.snag_list_date(text), app_private.last_snag_meta(jsonb),
  app_private.is_plan_drawing(public.project_action_items),
  app_private.drawing_named_by(public.project_action_items, text),
  app_private.trade_media_allowed(uuid, jsonb) from public, anon, authenticated;
revoke all on function public.submit_project_trade_snag_review(uuid, text, text, text, jsonb) from public;
grant execute on function public.submit_project_trade_snag_review(uuid, text, text, text, jsonb)
  to anon, authenticated, service_role;
