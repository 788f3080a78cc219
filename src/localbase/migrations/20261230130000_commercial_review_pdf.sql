-- The statement PDF a client may download from the review link. The contractor's app builds it when
-- it shares the link (or makes a new one) and stores it in the project's private evidence bucket, one
-- object per financial statement the link may name: "<project>/client-review-pdf/combined.pdf" for the
-- whole document, "<project>/client-review-pdf/statement-<sha-256 of the statement id, hex>.pdf" for
-- one statement, so no text of the document ever shapes a path. A new share replaces the object.
--
-- A client reaches it only through the evidence function with the project's live review token, and
-- only when it was stored after that token was made: a new link leaves every PDF stored for the link
-- before it out of reach, until the app stores the new one.

create or replace function app_private.commercial_review_pdf_name(p_project_id uuid, p_financial_statement text)
returns text
language sql stable
set search_path = ''
as $$
  select p_project_id::text || '/client-review-pdf/' ||
         case when btrim(coalesce(p_financial_statement, '')) = '' then 'combined'
              else 'statement-' || encode(sha256(convert_to(btrim(p_financial_statement), 'UTF8')), 'hex') end ||
         '.pdf'
$$;
revoke all on function app_private.commercial_review_pdf_name(uuid, text) from public, anon, authenticated;

-- Whether `p_name` is a review PDF of the project stored since its live review token was made, and
-- that token is `p_token`.
create or replace function app_private.commercial_review_pdf_readable(p_project_id uuid, p_token text, p_name text)
returns boolean
language sql stable security definer
set search_path = ''
as $$
  select app_private.commercial_review_token_matches(p_project_id, p_token)
     and exists (select 1
                   from storage.objects o
                   join app_private.commercial_review_tokens t on t.project_id = p_project_id
                  where o.bucket_id = 'commercial-breakdown-attachments' and o.name = p_name
                    and o.updated_at >= t.created_at)
$$;
revoke all on function app_private.commercial_review_pdf_readable(uuid, text, text) from public, anon, authenticated;

-- For the review page: the path of the PDF stored for the link's financial statement (none for the
-- whole document), to open through the evidence function; null when none is stored for this link or
-- the token is not the project's live one. One answer for every refusal.
create or replace function public.commercial_review_pdf(p_project_id uuid, p_token text,
                                                        p_financial_statement text default null)
returns text
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_name text;
begin
  if p_project_id is null or btrim(coalesce(p_token, '')) = '' then
    return null;
  end if;
  v_name := app_private.commercial_review_pdf_name(p_project_id, p_financial_statement);
  if not app_private.commercial_review_pdf_readable(p_project_id, p_token, v_name) then
    return null;
  end if;
  return v_name;
end;
$$;
revoke all on function public.commercial_review_pdf(uuid, text, text) from public;
grant execute on function public.commercial_review_pdf(uuid, text, text) to anon, authenticated, service_role;

-- Who writes the objects: line files and record evidence as before; the review PDFs by the members who
-- share the review link, under the two name shapes above only.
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
  if v_folder = 'client-review-pdf' then
    return p_name ~ '^[^/]+/client-review-pdf/(combined|statement-[0-9a-f]{64})\.pdf$'
       and app_private.may_share_commercial_review(v_project);
  end if;
  return false;
end;
$$;

-- Line files are never replaced; a review PDF is, by each new share.
create policy breakdown_attachments_review_pdf_update on storage.objects for update to authenticated
  using (bucket_id = 'commercial-breakdown-attachments' and split_part(name, '/', 2) = 'client-review-pdf'
         and app_private.breakdown_attachment_allowed(name))
  with check (bucket_id = 'commercial-breakdown-attachments' and split_part(name, '/', 2) = 'client-review-pdf'
              and app_private.breakdown_attachment_allowed(name));

-- The evidence function's rule, as before, with the review PDFs for the holder of the live review
-- token.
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
  if v_folder = 'client-review-pdf' then
    return app_private.commercial_review_pdf_readable(p_project_id, v_token, p_path);
  end if;
  if v_folder ~ '^-?[0-9]+$' then
    return app_private.commercial_review_token_matches(p_project_id, v_token);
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
revoke all on function app_private.project_evidence_file_allowed(uuid, text, text) from public, anon, authenticated;
