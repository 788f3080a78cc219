-- Documents behind commercial figures and the evidence files of project records, in one private
-- bucket whose first path segment is the project id: "<project>/<line id>/..." for a statement
-- line's files (members who work on the project's commercial figures or variations),
-- "<project>/action-<record>/..." for a record's evidence (members who may edit its records).
-- Objects are never replaced; a client reads a file through the evidence function with a live
-- review token of the project.

insert into storage.buckets (id, name, public)
values ('commercial-breakdown-attachments', 'commercial-breakdown-attachments', false)
on conflict (id) do nothing;

create or replace function app_private.breakdown_attachment_allowed(p_name text) returns boolean
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_project uuid;
  v_folder text;
begin
  if p_name is null
     or p_name !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/[^/]+/.' then
    return false;
  end if;
  v_project := split_part(p_name, '/', 1)::uuid;
  v_folder := split_part(p_name, '/', 2);
  if v_folder ~ '^-?[0-9]+$' then
    return app_private.may_edit_commercial_variations(v_project);
  end if;
  if v_folder ~ '^action-[A-Za-z0-9_-]+$' then
    return public.can_edit_project_feature(v_project, 'actions');
  end if;
  return false;
end;
$$;
revoke all on function app_private.breakdown_attachment_allowed(text) from public, anon;
grant execute on function app_private.breakdown_attachment_allowed(text) to authenticated, service_role;

create policy breakdown_attachments_select on storage.objects for select to authenticated
  using (bucket_id = 'commercial-breakdown-attachments' and app_private.breakdown_attachment_allowed(name));
create policy breakdown_attachments_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'commercial-breakdown-attachments' and app_private.breakdown_attachment_allowed(name));
create policy breakdown_attachments_delete on storage.objects for delete to authenticated
  using (bucket_id = 'commercial-breakdown-attachments' and app_private.breakdown_attachment_allowed(name));

-- Whether the evidence function may hand out an object: the token is a live review token of the
-- project (its commercial review token or one of its record review tokens), the path lies under the
-- project's folder without empty, "." or ".." segments, and the object is stored. One answer for
-- every refusal, so a caller cannot tell which check failed.
create or replace function app_private.project_evidence_file_allowed(p_project_id uuid, p_token text, p_path text)
returns boolean
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_token text := btrim(coalesce(p_token, ''));
begin
  if p_project_id is null or v_token = '' or p_path is null
     or left(p_path, 37) <> p_project_id::text || '/' then
    return false;
  end if;
  if exists (select 1 from unnest(string_to_array(p_path, '/')) as segment where segment in ('', '.', '..')) then
    return false;
  end if;
  if not exists (select 1 from public.commercial_statements s
                 where s.project_id = p_project_id
                   and app_private.review_token_matches(v_token, s.client_review_token))
     and (app_private.live_review_token(p_project_id, v_token)).token is null then
    return false;
  end if;
  return exists (select 1 from storage.objects o
                 where o.bucket_id = 'commercial-breakdown-attachments' and o.name = p_path);
end;
$$;
revoke all on function app_private.project_evidence_file_allowed(uuid, text, text) from public, anon, authenticated;
