-- The client answers of a project's commercial document live on its variation and provisional-sum
-- lines, and members who manage variations stamp them reviewed without the whole document's
-- flag: the lines merge now takes the provisional-sum lines as well, each list merged by id.

-- Lays each line of p_lines over the line of p_stored with the same numeric id (its keys over the
-- stored ones), or appends it when no stored line has that id.
create or replace function app_private.merge_commercial_lines_by_id(p_stored jsonb, p_lines jsonb) returns jsonb
language plpgsql immutable
set search_path = ''
as $$
declare
  v_lines jsonb := case when jsonb_typeof(p_stored) = 'array' then p_stored else '[]'::jsonb end;
  v_line jsonb;
  v_index integer;
  v_found boolean;
begin
  if p_lines is null then
    return v_lines;
  end if;
  if jsonb_typeof(p_lines) <> 'array' then
    raise exception 'Commercial lines must be a list.' using errcode = '22023';
  end if;
  for v_line in select value from jsonb_array_elements(p_lines) loop
    if jsonb_typeof(v_line) <> 'object' or jsonb_typeof(v_line -> 'id') <> 'number' then
      raise exception 'Every commercial line needs a numeric id.' using errcode = '22023';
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
  return v_lines;
end;
$$;
revoke all on function app_private.merge_commercial_lines_by_id(jsonb, jsonb) from public, anon;

drop function if exists public.merge_commercial_statement_variations(uuid, text, jsonb);

-- Merges variation and provisional-sum lines by id into the document under the read marker: a
-- line with a stored line's id has its keys laid over that line, a line with a new id is appended,
-- every other line and key stays. A null marker means the caller read no document: one is
-- created, and the insert fails (unique violation) when another device made it first. Answers the
-- new revision, or null when the row changed since the marker was read.
create or replace function public.merge_commercial_statement_variations(p_project_id uuid, p_read_revision text,
                                                                        p_variations jsonb,
                                                                        p_provisional_sums jsonb default null)
returns text
language plpgsql security definer
set search_path = ''
as $$
declare
  v_doc jsonb;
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
  v_doc := v_doc || jsonb_build_object('variations',
                                       app_private.merge_commercial_lines_by_id(v_doc -> 'variations', p_variations));
  if p_provisional_sums is not null then
    v_doc := v_doc || jsonb_build_object('provisional_sums',
                                         app_private.merge_commercial_lines_by_id(v_doc -> 'provisional_sums',
                                                                                   p_provisional_sums));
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

revoke all on function public.merge_commercial_statement_variations(uuid, text, jsonb, jsonb) from public, anon;
grant execute on function public.merge_commercial_statement_variations(uuid, text, jsonb, jsonb)
  to authenticated, service_role;
