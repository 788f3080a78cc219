-- A project's commercial document: one row per project, read and written whole by those who see
-- the project's commercial figures; variation lines alone for those who only manage variations;
-- and the client's review link, which sees the document without costs and answers only the
-- client's own fields.

create table public.commercial_statements (
  project_id uuid primary key references public.projects (id) on delete cascade,
  statement_json jsonb,
  updated_at timestamptz not null default clock_timestamp(),
  last_client_review_at timestamptz,
  client_review_token text not null
    default replace(gen_random_uuid()::text, '-', '') || replace(gen_random_uuid()::text, '-', '')
);

-- The revision is the server's clock, never the client's: every write gets a new one, so a save
-- based on an older read is refused. The review columns belong to the review procedures; what a
-- client sends for them is dropped.
create or replace function app_private.commercial_statements_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.updated_at := clock_timestamp();
  if current_user in ('authenticated', 'anon') then
    if tg_op = 'INSERT' then
      new.last_client_review_at := null;
      new.client_review_token :=
        replace(gen_random_uuid()::text, '-', '') || replace(gen_random_uuid()::text, '-', '');
    else
      new.last_client_review_at := old.last_client_review_at;
      new.client_review_token := old.client_review_token;
      new.project_id := old.project_id;
    end if;
  end if;
  return new;
end;
$$;
revoke all on function app_private.commercial_statements_guard() from public, anon, authenticated;

create trigger commercial_statements_guard before insert or update on public.commercial_statements
  for each row execute function app_private.commercial_statements_guard();

alter table public.commercial_statements enable row level security;

create policy commercial_statements_select on public.commercial_statements for select to authenticated
  using (public.can_access_project(project_id, 'view_commercial'));
create policy commercial_statements_insert on public.commercial_statements for insert to authenticated
  with check (public.can_access_project(project_id, 'view_commercial'));
create policy commercial_statements_update on public.commercial_statements for update to authenticated
  using (public.can_access_project(project_id, 'view_commercial'))
  with check (public.can_access_project(project_id, 'view_commercial'));

revoke all on public.commercial_statements from anon;
revoke delete, truncate, references, trigger on public.commercial_statements from authenticated;

alter publication supabase_realtime add table public.commercial_statements;

-- Whether the caller may work on the project's variation lines: the variations flag or the whole
-- document's flag.
create or replace function app_private.may_edit_commercial_variations(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select public.can_access_project(p_project_id, 'manage_variations')
      or public.can_access_project(p_project_id, 'view_commercial')
$$;
revoke all on function app_private.may_edit_commercial_variations(uuid) from public, anon;
grant execute on function app_private.may_edit_commercial_variations(uuid) to authenticated, service_role;

-- The variation and provisional-sum lines with the row's revision as the read marker; null when
-- the project has no document yet.
create or replace function public.commercial_statement_variations(p_project_id uuid) returns jsonb
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_row public.commercial_statements;
begin
  if not app_private.may_edit_commercial_variations(p_project_id) then
    raise exception 'You do not have permission to manage this project''s variations.' using errcode = '42501';
  end if;
  select * into v_row from public.commercial_statements s where s.project_id = p_project_id;
  if not found then
    return null;
  end if;
  return jsonb_build_object(
    'variations', coalesce(case when jsonb_typeof(v_row.statement_json -> 'variations') = 'array'
                                then v_row.statement_json -> 'variations' end, '[]'::jsonb),
    'provisional_sums', coalesce(case when jsonb_typeof(v_row.statement_json -> 'provisional_sums') = 'array'
                                      then v_row.statement_json -> 'provisional_sums' end, '[]'::jsonb),
    '__pellorin_read_revision', to_jsonb(v_row.updated_at));
end;
$$;

-- Merges variation lines by id into the document under the read marker: a line with a stored
-- line's id has its keys laid over that line, a line with a new id is appended, every other line
-- and key stays. A null marker means the caller read no document: one is created, and the
-- insert fails (unique violation) when another device made it first. Answers the new revision,
-- or null when the row changed since the marker was read.
create or replace function public.merge_commercial_statement_variations(p_project_id uuid, p_read_revision text,
                                                                        p_variations jsonb)
returns text
language plpgsql security definer
set search_path = ''
as $$
declare
  v_doc jsonb;
  v_lines jsonb;
  v_line jsonb;
  v_index integer;
  v_found boolean;
  v_revision timestamptz;
begin
  if not app_private.may_edit_commercial_variations(p_project_id) then
    raise exception 'You do not have permission to manage this project''s variations.' using errcode = '42501';
  end if;
  if p_variations is null or jsonb_typeof(p_variations) <> 'array' then
    raise exception 'Variation lines must be a list.' using errcode = '22023';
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
    v_doc := coalesce(v_doc, '{}'::jsonb);
  end if;
  v_lines := case when jsonb_typeof(v_doc -> 'variations') = 'array' then v_doc -> 'variations' else '[]'::jsonb end;
  for v_line in select value from jsonb_array_elements(p_variations) loop
    if jsonb_typeof(v_line) <> 'object' or jsonb_typeof(v_line -> 'id') <> 'number' then
      raise exception 'Every variation line needs a numeric id.' using errcode = '22023';
    end if;
    v_found := false;
    for v_index in 0 .. jsonb_array_length(v_lines) - 1 loop
      if jsonb_typeof(v_lines -> v_index) = 'object' and (v_lines -> v_index -> 'id') = (v_line -> 'id') then
        v_lines := jsonb_set(v_lines, array[v_index::text], (v_lines -> v_index) || v_line);
        v_found := true;
        exit;
      end if;
    end loop;
    if not v_found then
      v_lines := v_lines || jsonb_build_array(v_line);
    end if;
  end loop;
  v_doc := v_doc || jsonb_build_object('variations', v_lines);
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

revoke all on function public.commercial_statement_variations(uuid),
  public.merge_commercial_statement_variations(uuid, text, jsonb) from public, anon;
grant execute on function public.commercial_statement_variations(uuid),
  public.merge_commercial_statement_variations(uuid, text, jsonb) to authenticated, service_role;

-- Compares a presented review token with the stored one without stopping at the first differing
-- character: both are hashed and every byte of the digests is looked at.
create or replace function app_private.review_token_matches(p_given text, p_stored text) returns boolean
language plpgsql immutable
set search_path = ''
as $$
declare
  v_a bytea := sha256(convert_to(coalesce(p_given, ''), 'UTF8'));
  v_b bytea := sha256(convert_to(coalesce(p_stored, ''), 'UTF8'));
  v_diff integer := 0;
begin
  for i in 0 .. 31 loop
    v_diff := v_diff | (get_byte(v_a, i) # get_byte(v_b, i));
  end loop;
  return v_diff = 0 and coalesce(p_stored, '') <> '' and coalesce(p_given, '') <> '';
end;
$$;
revoke all on function app_private.review_token_matches(text, text) from public, anon, authenticated;

-- The row of a review link, or none for a wrong token.
create or replace function app_private.commercial_review_row(p_project_id uuid, p_token text)
returns public.commercial_statements
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_row public.commercial_statements;
begin
  select * into v_row from public.commercial_statements s where s.project_id = p_project_id;
  if not found or not app_private.review_token_matches(btrim(coalesce(p_token, '')), v_row.client_review_token) then
    return null;
  end if;
  return v_row;
end;
$$;
revoke all on function app_private.commercial_review_row(uuid, text) from public, anon, authenticated;

-- What a client's review link shows: the document without cost records and procurement, and the
-- project's name, client, site, status and contract values. An empty map for a wrong token.
create or replace function public.commercial_statement_for_review(p_project_id uuid, p_token text) returns jsonb
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_row public.commercial_statements;
begin
  v_row := app_private.commercial_review_row(p_project_id, p_token);
  if v_row.project_id is null then
    return '{}'::jsonb;
  end if;
  return jsonb_build_object(
    'statement_json', coalesce(v_row.statement_json, '{}'::jsonb) - 'cvr_records' - 'procurement_schedule'
                      - 'procurement_excluded_trades',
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

-- A client's lines as stored, with the client's own fields taken from the submitted line of the
-- same id and the submitted line's new client journal entries appended.
create or replace function app_private.merge_client_answers(p_stored jsonb, p_sent jsonb) returns jsonb
language plpgsql immutable
set search_path = ''
as $$
declare
  v_out jsonb := '[]'::jsonb;
  v_line jsonb;
  v_sent jsonb;
  v_journal jsonb;
  v_entry jsonb;
  v_key text;
begin
  if p_stored is null or jsonb_typeof(p_stored) <> 'array' then
    return p_stored;
  end if;
  for v_line in select value from jsonb_array_elements(p_stored) loop
    v_sent := null;
    if jsonb_typeof(v_line) = 'object' and v_line ? 'id' and jsonb_typeof(p_sent) = 'array' then
      select value into v_sent from jsonb_array_elements(p_sent)
      where jsonb_typeof(value) = 'object' and value -> 'id' = v_line -> 'id' limit 1;
    end if;
    if v_sent is not null then
      foreach v_key in array array['status', 'client_status', 'client_comment', 'client_responder', 'client_signature',
                                   'client_responded_at'] loop
        if v_sent ? v_key and jsonb_typeof(v_sent -> v_key) in ('string', 'null') then
          v_line := jsonb_set(v_line, array[v_key], v_sent -> v_key);
        end if;
      end loop;
      if jsonb_typeof(v_sent -> 'communication_journal') = 'array' then
        v_journal := case when jsonb_typeof(v_line -> 'communication_journal') = 'array'
                          then v_line -> 'communication_journal' else '[]'::jsonb end;
        for v_entry in select value from jsonb_array_elements(v_sent -> 'communication_journal') loop
          if jsonb_typeof(v_entry) = 'object'
             and lower(btrim(coalesce(v_entry ->> 'role', ''))) in ('', 'client')
             and not v_journal @> jsonb_build_array(v_entry) then
            v_journal := v_journal || jsonb_build_array(v_entry - 'previous_revision');
          end if;
        end loop;
        v_line := jsonb_set(v_line, '{communication_journal}', v_journal);
      end if;
    end if;
    v_out := v_out || jsonb_build_array(v_line);
  end loop;
  return v_out;
end;
$$;
revoke all on function app_private.merge_client_answers(jsonb, jsonb) from public, anon, authenticated;

-- A client's answers through the review link: only the client's fields of existing lines change.
create or replace function public.submit_commercial_review(p_project_id uuid, p_token text, p_statement_json jsonb)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  v_row public.commercial_statements;
  v_sent jsonb := p_statement_json;
  v_doc jsonb;
begin
  v_row := app_private.commercial_review_row(p_project_id, p_token);
  if v_row.project_id is null then
    return jsonb_build_object('ok', false, 'message', 'This review link is invalid or no longer available.');
  end if;
  if jsonb_typeof(v_sent) = 'string' then
    begin
      v_sent := (v_sent #>> '{}')::jsonb;
    exception when others then
      v_sent := null;
    end;
  end if;
  if v_sent is null or jsonb_typeof(v_sent) <> 'object' then
    return jsonb_build_object('ok', false, 'message', 'The review could not be submitted.');
  end if;
  v_doc := coalesce(v_row.statement_json, '{}'::jsonb);
  if v_doc ? 'provisional_sums' then
    v_doc := jsonb_set(v_doc, '{provisional_sums}',
                       app_private.merge_client_answers(v_doc -> 'provisional_sums', v_sent -> 'provisional_sums'));
  end if;
  if v_doc ? 'variations' then
    v_doc := jsonb_set(v_doc, '{variations}',
                       app_private.merge_client_answers(v_doc -> 'variations', v_sent -> 'variations'));
  end if;
  update public.commercial_statements s set statement_json = v_doc, last_client_review_at = clock_timestamp()
  where s.project_id = p_project_id;
  return jsonb_build_object('ok', true);
end;
$$;

revoke all on function public.commercial_statement_for_review(uuid, text),
  public.submit_commercial_review(uuid, text, jsonb) from public;
grant execute on function public.commercial_statement_for_review(uuid, text),
  public.submit_commercial_review(uuid, text, jsonb) to anon, authenticated, service_role;
