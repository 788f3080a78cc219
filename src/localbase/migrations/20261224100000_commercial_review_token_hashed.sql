-- A project's client review token is kept only as its SHA-256, out of reach of the request roles,
-- so neither a member's read of the statement nor a copy of the database hands out a working link.
-- The plain token exists only in the answer that makes it: asking for a link to share makes a new
-- token and the one before stops working at once (one live token per project). Tokens handed out
-- before keep working: their hashes are taken over.

create table app_private.commercial_review_tokens (
  project_id uuid primary key references public.commercial_statements (project_id) on delete cascade,
  token_hash bytea not null check (length(token_hash) = 32),
  created_at timestamptz not null default now()
);
revoke all on app_private.commercial_review_tokens from public, anon, authenticated;

insert into app_private.commercial_review_tokens (project_id, token_hash)
select s.project_id, sha256(convert_to(s.client_review_token, 'UTF8'))
  from public.commercial_statements s
 where btrim(coalesce(s.client_review_token, '')) <> '';

-- The revision is the server's clock, never the client's; the review columns belong to the review
-- procedures, and what a client sends for them is dropped.
create or replace function app_private.commercial_statements_guard() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.updated_at := clock_timestamp();
  if current_user in ('authenticated', 'anon') then
    if tg_op = 'INSERT' then
      new.last_client_review_at := null;
    else
      new.last_client_review_at := old.last_client_review_at;
      new.project_id := old.project_id;
    end if;
  end if;
  return new;
end;
$$;
revoke all on function app_private.commercial_statements_guard() from public, anon, authenticated;

alter table public.commercial_statements drop column client_review_token;

-- Whether the token is the project's live review token. Only hashes are compared, so how long the
-- comparison takes says nothing about the stored token.
create or replace function app_private.commercial_review_token_matches(p_project_id uuid, p_token text)
returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select t.token_hash = sha256(convert_to(btrim(p_token), 'UTF8'))
      from app_private.commercial_review_tokens t
     where t.project_id = p_project_id and btrim(coalesce(p_token, '')) <> ''), false)
$$;
revoke all on function app_private.commercial_review_token_matches(uuid, text) from public, anon, authenticated;

-- The row of a review link, or none for a wrong token.
create or replace function app_private.commercial_review_row(p_project_id uuid, p_token text)
returns public.commercial_statements
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_row public.commercial_statements;
begin
  if not app_private.commercial_review_token_matches(p_project_id, p_token) then
    return null;
  end if;
  select * into v_row from public.commercial_statements s where s.project_id = p_project_id;
  if not found then
    return null;
  end if;
  return v_row;
end;
$$;
revoke all on function app_private.commercial_review_row(uuid, text) from public, anon, authenticated;

-- The evidence a review token may open, as before, with the commercial review token checked by
-- its hash.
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

-- Who shares the review link: pricers (who may read none of the row's other columns) and members
-- who see the project's commercial figures.
create or replace function app_private.may_share_commercial_review(p_project_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select auth.uid() is not null
     and (app_private.is_variation_pricer(p_project_id) or app_private.is_commercial_document_member(p_project_id))
$$;
revoke all on function app_private.may_share_commercial_review(uuid) from public, anon, authenticated;

-- A new token for the project's statement, replacing any before it; the plain token is answered
-- here and nowhere else. Null when the project has no statement yet.
create or replace function app_private.issue_commercial_review_token(p_project_id uuid) returns text
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_token text := replace(gen_random_uuid()::text, '-', '') || replace(gen_random_uuid()::text, '-', '');
begin
  if not exists (select 1 from public.commercial_statements s where s.project_id = p_project_id) then
    return null;
  end if;
  insert into app_private.commercial_review_tokens as t (project_id, token_hash)
  values (p_project_id, sha256(convert_to(v_token, 'UTF8')))
  on conflict (project_id) do update set token_hash = excluded.token_hash, created_at = now();
  return v_token;
end;
$$;
revoke all on function app_private.issue_commercial_review_token(uuid) from public, anon, authenticated;

-- A link for the members who share it with the client: as a stored token cannot be read back,
-- each answer is a new token and the link shared before it stops working. Null for everyone else
-- and for a project without a statement, as before.
create or replace function public.commercial_review_token(p_project_id uuid) returns text
language plpgsql volatile security definer
set search_path = ''
as $$
begin
  if not app_private.may_share_commercial_review(p_project_id) then
    return null;
  end if;
  return app_private.issue_commercial_review_token(p_project_id);
end;
$$;
revoke all on function public.commercial_review_token(uuid) from public, anon;
grant execute on function public.commercial_review_token(uuid) to authenticated;

-- Replaces the project's review token: the old link is refused from now on and the new token is
-- answered once. Refused for members who do not share the link; "not found" without a statement.
create or replace function public.rotate_commercial_review_token(p_project_id uuid) returns text
language plpgsql volatile security definer
set search_path = ''
as $$
declare
  v_token text;
begin
  if not app_private.may_share_commercial_review(p_project_id) then
    raise exception 'You do not have permission to share this project''s client review.' using errcode = '42501';
  end if;
  v_token := app_private.issue_commercial_review_token(p_project_id);
  if v_token is null then
    raise exception 'The project has no commercial statement yet.' using errcode = 'P0002';
  end if;
  return v_token;
end;
$$;
revoke all on function public.rotate_commercial_review_token(uuid) from public, anon;
grant execute on function public.rotate_commercial_review_token(uuid) to authenticated;

-- Withdraws the project's review link: every link shared so far is refused until a new one is made.
create or replace function public.revoke_commercial_review_token(p_project_id uuid) returns void
language plpgsql volatile security definer
set search_path = ''
as $$
begin
  if not app_private.may_share_commercial_review(p_project_id) then
    raise exception 'You do not have permission to share this project''s client review.' using errcode = '42501';
  end if;
  delete from app_private.commercial_review_tokens t where t.project_id = p_project_id;
end;
$$;
revoke all on function public.revoke_commercial_review_token(uuid) from public, anon;
grant execute on function public.revoke_commercial_review_token(uuid) to authenticated;
