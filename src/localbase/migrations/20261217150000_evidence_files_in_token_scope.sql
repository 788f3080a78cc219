-- What a review token may open through the evidence function: the project's commercial review
-- token reaches the statement lines' files ("<project>/<line id>/..."), a record review token only
-- the evidence of records inside its own scope ("<project>/action-<record>/..."), plus, for snag
-- links, the drawings its snags are pinned on (the review page shows those too). A folder is named
-- after a record as the app names it: "action-" and the id with every run of other characters than
-- letters, digits, "_" and "-" made one "-".

create or replace function app_private.evidence_folder_of(p_record_id text) returns text
language sql immutable
set search_path = ''
as $$
  select 'action-' || regexp_replace(coalesce(p_record_id, ''), '[^A-Za-z0-9_-]+', '-', 'g')
$$;

create or replace function app_private.project_evidence_file_allowed(p_project_id uuid, p_token text, p_path text)
returns boolean
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_token text := btrim(coalesce(p_token, ''));
  v_folder text;
  v_link app_private.project_action_review_tokens;
  v_snags boolean;
begin
  if p_project_id is null or v_token = '' or p_path is null
     or left(p_path, 37) <> p_project_id::text || '/' then
    return false;
  end if;
  if exists (select 1 from unnest(string_to_array(p_path, '/')) as segment where segment in ('', '.', '..'))
     or array_length(string_to_array(p_path, '/'), 1) < 3 then
    return false;
  end if;
  if not exists (select 1 from storage.objects o
                 where o.bucket_id = 'commercial-breakdown-attachments' and o.name = p_path) then
    return false;
  end if;
  v_folder := split_part(p_path, '/', 2);
  if v_folder ~ '^-?[0-9]+$' then
    return exists (select 1 from public.commercial_statements s
                   where s.project_id = p_project_id
                     and app_private.review_token_matches(v_token, s.client_review_token));
  end if;
  if v_folder !~ '^action-[A-Za-z0-9_-]+$' then
    return false;
  end if;
  v_link := app_private.live_review_token(p_project_id, v_token);
  if v_link.token is null then
    return false;
  end if;
  v_snags := v_link.review_kind in ('snag', 'trade-snag');
  return exists (
    with scoped as (
      select r.* from public.project_action_items r
       where r.project_id = p_project_id
         and app_private.in_review_scope(r, v_link.review_kind, v_link.snag_list)
    ), held as (
      select s.linked_commercial_reference as held_id from scoped s
      union
      select app_private.last_snag_meta(s.client_journal) ->> 'drawing_id' from scoped s
    )
    select 1 from scoped s where app_private.evidence_folder_of(s.id) = v_folder
    union all
    select 1 from public.project_action_items d
     where v_snags and d.project_id = p_project_id and app_private.is_plan_drawing(d)
       and app_private.evidence_folder_of(d.id) = v_folder
       and exists (select 1 from held h where app_private.drawing_named_by(d, h.held_id)));
end;
$$;
revoke all on function app_private.evidence_folder_of(text) from public, anon, authenticated;
revoke all on function app_private.project_evidence_file_allowed(uuid, text, text) from public, anon, authenticated;
