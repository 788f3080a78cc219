-- Who may mail a client or trade review link: a signed-in member who may send client links for the
-- project the link's token belongs to (the right on the project, or manager rights in its company).
--
-- The project of a review token is answered by app_private.review_link_project. Review tokens are
-- kept with the project records; until the records store defines them this answers null, so no link
-- can be mailed (the app then offers its other ways of sending the link). The records store
-- replaces it with "create or replace" once its tokens exist.
create or replace function app_private.review_link_project(p_token text) returns uuid
language sql stable security definer
set search_path = ''
as $$
  select null::uuid where p_token is not null
$$;

create or replace function app_private.can_share_review_link(p_token text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select app_private.can_write_project_document(p.id, 'send_client_links')
    from public.projects p
    where p.id = app_private.review_link_project(p_token)), false)
$$;

revoke all on function app_private.review_link_project(text), app_private.can_share_review_link(text)
  from public, anon;
grant execute on function app_private.review_link_project(text), app_private.can_share_review_link(text)
  to authenticated, service_role;
