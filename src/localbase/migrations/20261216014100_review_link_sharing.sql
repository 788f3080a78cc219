-- Who may mail a client or trade review link: a signed-in member who may send client links for the
-- project the link's live token belongs to, as for making the link. A revoked or expired token
-- belongs to no project.
create or replace function app_private.review_link_project(p_token text) returns uuid
language sql stable security definer
set search_path = ''
as $$
  select t.project_id from app_private.project_action_review_tokens t
  where t.token = btrim(coalesce(p_token, '')) and t.revoked_at is null and t.expires_at > now()
$$;

create or replace function app_private.can_share_review_link(p_token text) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select coalesce((
    select public.has_project_access(p.id, p.workspace_id, 'send_client_links')
    from public.projects p
    where p.id = app_private.review_link_project(p_token)), false)
$$;

revoke all on function app_private.review_link_project(text), app_private.can_share_review_link(text)
  from public, anon;
grant execute on function app_private.review_link_project(text), app_private.can_share_review_link(text)
  to authenticated, service_role;
