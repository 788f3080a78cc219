-- The site app reads and writes a project's variation lines through two procedures, and the rules
-- of who may change what live here rather than only in the app:
-- - pricers (active members who may view the project and are the company's administrators or
--   managers, or quantity surveyors) and members who see commercial figures change any key of a
--   line and remove lines, and read the client-facing document;
-- - a member with only the variations flag appends pending lines and changes the site-held keys of
--   a line (status, client decision, description, requester, photos), every other key as stored;
-- - anyone else is refused.
-- The read now gives every entry of "variations" in place (positions name the lines without an id)
-- and the statements' names and values; the merge also replaces an id-less line by its position
-- and removes lines.

create or replace function app_private.is_variation_pricer(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select public.can_access_project(p.id, 'view')
       and (coalesce(public.workspace_company_role(p.workspace_id) in ('company_admin', 'manager'), false)
            or exists (select 1 from public.workspace_members m
                       where m.workspace_id = p.workspace_id and m.user_id = auth.uid()
                         and public.app_is_active_status(m.status)
                         and public.app_normalise_role(m.access_role) = 'qs'))
    from public.projects p where p.id = p_project_id), false)
$$;
revoke all on function app_private.is_variation_pricer(uuid) from public, anon;
grant execute on function app_private.is_variation_pricer(uuid) to authenticated, service_role;

-- A member who may read and write the whole document: the company's commercial figures and the
-- project's commercial access, as the row's own policies ask.
create or replace function app_private.is_commercial_document_member(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select app_private.can_read_commercial_document(p_project_id)
     and public.can_access_project(p_project_id, 'view_commercial')
$$;
revoke all on function app_private.is_commercial_document_member(uuid) from public, anon;
grant execute on function app_private.is_commercial_document_member(uuid) to authenticated, service_role;

-- The object with only the given keys.
create or replace function app_private.jsonb_only_keys(p_object jsonb, p_keys text[]) returns jsonb
language sql immutable
set search_path = ''
as $$
  select coalesce(jsonb_object_agg(e.key, e.value), '{}'::jsonb) from jsonb_each(p_object) e where e.key = any(p_keys)
$$;
revoke all on function app_private.jsonb_only_keys(jsonb, text[]) from public, anon, authenticated;

create or replace function app_private.jsonb_list_or_empty(p_value jsonb) returns jsonb
language sql immutable
set search_path = ''
as $$ select case when jsonb_typeof(p_value) = 'array' then p_value else '[]'::jsonb end $$;
revoke all on function app_private.jsonb_list_or_empty(jsonb) from public, anon, authenticated;

-- The lines with the read marker; null when the project has no document yet. Pricers and
-- commercial members get the client-facing document around them (without cost records and
-- procurement); members with only the variations flag get the lines, the provisional sums and the
-- statements' ids, names and authorised values.
create or replace function public.commercial_statement_variations(p_project_id uuid) returns jsonb
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_row public.commercial_statements;
  v_doc jsonb;
  v_full boolean;
  v_lines jsonb;
begin
  v_full := app_private.is_variation_pricer(p_project_id)
            or app_private.is_commercial_document_member(p_project_id);
  if not v_full and not app_private.may_edit_commercial_variations(p_project_id) then
    raise exception 'You do not have permission to manage this project''s variations.' using errcode = '42501';
  end if;
  select * into v_row from public.commercial_statements s where s.project_id = p_project_id;
  if not found then
    return null;
  end if;
  v_doc := case when jsonb_typeof(v_row.statement_json) = 'object' then v_row.statement_json else '{}'::jsonb end;
  v_lines := jsonb_build_object(
    'variations', app_private.jsonb_list_or_empty(v_doc -> 'variations'),
    'provisional_sums', app_private.jsonb_list_or_empty(v_doc -> 'provisional_sums'),
    '__pellorin_read_revision', to_jsonb(v_row.updated_at));
  if v_full then
    return (v_doc - 'cvr_records' - 'procurement_schedule' - 'procurement_excluded_trades') || v_lines;
  end if;
  return v_lines || jsonb_build_object('financial_statements', (
    select coalesce(jsonb_agg(jsonb_strip_nulls(jsonb_build_object('id', e.value -> 'id', 'name', e.value -> 'name',
                                                                   'authorised_value', e.value -> 'authorised_value',
                                                                   'source', e.value -> 'source'))
                              order by e.ord), '[]'::jsonb)
    from jsonb_array_elements(app_private.jsonb_list_or_empty(v_doc -> 'financial_statements'))
         with ordinality as e(value, ord)
    where jsonb_typeof(e.value) = 'object'));
end;
$$;

drop function if exists public.merge_commercial_statement_variations(uuid, text, jsonb, jsonb);

-- Merges lines into the document under the read marker. A variation line with a numeric "id"
-- replaces the keys of the stored line with that id, or is appended; a line carrying
-- "__pellorin_position" instead replaces the keys of the stored id-less line at that position
-- (positions are those of the read, which the marker holds still). p_removed_variations names
-- lines to remove: an id, or {"__pellorin_position": n} for an id-less line. Provisional-sum lines
-- merge by id. Every other line and key stays. A null marker means the caller read no document:
-- one is created, and the insert fails (unique violation) when another device made it first.
-- Answers the new revision, or null when the row changed since the marker was read.
create or replace function public.merge_commercial_statement_variations(p_project_id uuid, p_read_revision text,
                                                                        p_variations jsonb,
                                                                        p_provisional_sums jsonb default null,
                                                                        p_removed_variations jsonb default null)
returns text
language plpgsql security definer
set search_path = ''
as $$
declare
  -- What a member with only the variations flag may change on a stored line.
  c_site_keys constant text[] := array[
    'source_action_id', 'description', 'requested_by', 'requested_date', 'client_status', 'status',
    'client_responder', 'client_responded_at', 'photo_urls', 'contractor_updated_at', 'contractor_reviewed_at'];
  -- The keys of a pending line appended by the site app.
  c_pending_keys constant text[] := array[
    'id', 'item', 'description', 'requested_by', 'requested_date', 'bq_ref', 'quantity', 'unit', 'rate', 'omit',
    'add', 'comments', 'status', 'client_status', 'eot_requested_days', 'eot_agreed_days', 'photo_urls',
    'financial_statement_id', 'source_action_id', 'contractor_updated_at'];
  v_full boolean;
  v_doc jsonb;
  v_lines jsonb;
  v_sums jsonb;
  v_sent jsonb;
  v_entry jsonb;
  v_index integer;
  v_removed integer[] := '{}';
  v_revision timestamptz;
begin
  v_full := app_private.is_variation_pricer(p_project_id)
            or app_private.is_commercial_document_member(p_project_id);
  if not v_full and not app_private.may_edit_commercial_variations(p_project_id) then
    raise exception 'You do not have permission to manage this project''s variations.' using errcode = '42501';
  end if;
  if p_variations is null or jsonb_typeof(p_variations) <> 'array' then
    raise exception 'Variation lines must be a list.' using errcode = '22023';
  end if;
  if p_removed_variations is not null and jsonb_typeof(p_removed_variations) <> 'array' then
    raise exception 'Removed variation lines must be a list.' using errcode = '22023';
  end if;
  if not v_full and jsonb_array_length(coalesce(p_removed_variations, '[]'::jsonb)) > 0 then
    raise exception 'Only QS, Admin and Manager members can remove pending variations.' using errcode = '42501';
  end if;
  if p_read_revision is null then
    v_doc := jsonb_build_object('vat_rate', '20', 'provisional_sums', '[]'::jsonb, 'variations', '[]'::jsonb,
                                'financial_issue_log', '[]'::jsonb);
  else
    select s.statement_json into v_doc from public.commercial_statements s
    where s.project_id = p_project_id and s.updated_at = p_read_revision::timestamptz
    for update;
    if not found then
      return null;
    end if;
    v_doc := case when jsonb_typeof(v_doc) = 'object' then v_doc else '{}'::jsonb end;
  end if;

  v_lines := app_private.jsonb_list_or_empty(v_doc -> 'variations');
  for v_sent in select value from jsonb_array_elements(p_variations) loop
    if jsonb_typeof(v_sent) <> 'object' then
      raise exception 'Every variation line must be an object.' using errcode = '22023';
    end if;
    v_index := null;
    if v_sent ? '__pellorin_position' then
      if v_sent ? 'id' or jsonb_typeof(v_sent -> '__pellorin_position') <> 'number' then
        raise exception 'A variation line named by its position carries no id.' using errcode = '22023';
      end if;
      v_index := (v_sent ->> '__pellorin_position')::integer;
      if v_index < 0 or v_index >= jsonb_array_length(v_lines) or jsonb_typeof(v_lines -> v_index) <> 'object'
         or (v_lines -> v_index) ? 'id' then
        raise exception 'No variation line without an id is stored at that position.' using errcode = '22023';
      end if;
      v_sent := v_sent - '__pellorin_position';
    else
      if jsonb_typeof(v_sent -> 'id') <> 'number' then
        raise exception 'Every variation line needs a numeric id.' using errcode = '22023';
      end if;
      select (e.ord - 1)::integer into v_index
      from jsonb_array_elements(v_lines) with ordinality as e(value, ord)
      where jsonb_typeof(e.value) = 'object' and e.value -> 'id' = v_sent -> 'id'
      order by e.ord limit 1;
    end if;
    if v_index is not null then
      if not v_full then
        v_sent := app_private.jsonb_only_keys(v_sent, c_site_keys);
      end if;
      v_lines := jsonb_set(v_lines, array[v_index::text], (v_lines -> v_index) || v_sent);
    else
      if not v_full then
        v_sent := app_private.jsonb_only_keys(v_sent, c_pending_keys)
                  || jsonb_build_object('status', 'Pending', 'client_status', 'Pending');
      end if;
      v_lines := v_lines || jsonb_build_array(v_sent);
    end if;
  end loop;

  for v_entry in select value from jsonb_array_elements(coalesce(p_removed_variations, '[]'::jsonb)) loop
    if jsonb_typeof(v_entry) = 'number' then
      v_removed := v_removed || array(
        select (e.ord - 1)::integer from jsonb_array_elements(v_lines) with ordinality as e(value, ord)
        where jsonb_typeof(e.value) = 'object' and e.value -> 'id' = v_entry);
    elsif jsonb_typeof(v_entry) = 'object' and jsonb_typeof(v_entry -> '__pellorin_position') = 'number' then
      v_index := (v_entry ->> '__pellorin_position')::integer;
      if v_index < 0 or v_index >= jsonb_array_length(v_lines) or jsonb_typeof(v_lines -> v_index) <> 'object'
         or (v_lines -> v_index) ? 'id' then
        raise exception 'No variation line without an id is stored at that position.' using errcode = '22023';
      end if;
      v_removed := v_removed || v_index;
    else
      raise exception 'Removed variation lines are named by id or position.' using errcode = '22023';
    end if;
  end loop;
  if cardinality(v_removed) > 0 then
    select coalesce(jsonb_agg(e.value order by e.ord), '[]'::jsonb) into v_lines
    from jsonb_array_elements(v_lines) with ordinality as e(value, ord)
    where not ((e.ord - 1)::integer = any(v_removed));
  end if;
  v_doc := v_doc || jsonb_build_object('variations', v_lines);

  if p_provisional_sums is not null then
    if v_full then
      v_sums := app_private.merge_commercial_lines_by_id(v_doc -> 'provisional_sums', p_provisional_sums);
    else
      -- Only the review stamp of a stored provisional sum.
      if jsonb_typeof(p_provisional_sums) <> 'array' then
        raise exception 'Commercial lines must be a list.' using errcode = '22023';
      end if;
      v_sums := app_private.jsonb_list_or_empty(v_doc -> 'provisional_sums');
      for v_sent in select value from jsonb_array_elements(p_provisional_sums) loop
        if jsonb_typeof(v_sent) <> 'object' or jsonb_typeof(v_sent -> 'id') <> 'number' then
          raise exception 'Every commercial line needs a numeric id.' using errcode = '22023';
        end if;
        v_index := null;
        select (e.ord - 1)::integer into v_index
        from jsonb_array_elements(v_sums) with ordinality as e(value, ord)
        where jsonb_typeof(e.value) = 'object' and e.value -> 'id' = v_sent -> 'id'
        order by e.ord limit 1;
        if v_index is null then
          raise exception 'You do not have permission to manage this project''s variations.' using errcode = '42501';
        end if;
        v_sums := jsonb_set(v_sums, array[v_index::text],
                            (v_sums -> v_index) || app_private.jsonb_only_keys(v_sent, array['contractor_reviewed_at']));
      end loop;
    end if;
    v_doc := v_doc || jsonb_build_object('provisional_sums', v_sums);
  end if;

  if p_read_revision is null then
    insert into public.commercial_statements (project_id, statement_json) values (p_project_id, v_doc)
    returning updated_at into v_revision;
  else
    update public.commercial_statements s set statement_json = v_doc where s.project_id = p_project_id
    returning s.updated_at into v_revision;
  end if;
  return to_jsonb(v_revision) #>> '{}';
end;
$$;

revoke all on function public.merge_commercial_statement_variations(uuid, text, jsonb, jsonb, jsonb) from public, anon;
grant execute on function public.merge_commercial_statement_variations(uuid, text, jsonb, jsonb, jsonb)
  to authenticated, service_role;
